// qmcli log run as a user would on log files written by the library, damaged and missing ones,
// and qmcli's own log written with --log-file.
#include "Qmf/CQmfDiskFilesystem.h"
#include "Qmf/CQmfLogFile.h"
#include "Qmf/CQmfManualTime.h"
#include "support/FileText.h"
#include "support/Loopback.h"
#include "support/TempDir.h"
#include "support/tools/QmcliRun.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// 2000-03-01 00:00:00 UTC.
constexpr uint32_t March2000 = 951868800;

// Appends one record through the library, with A and B as its first two subjects. The row starts
// zeroed, so fields not set here are zero. The copy leaves out the terminating zero, as the length
// goes to LogEvent as an argument of its own.
void WriteRecord(CQmfLogFile& File, const std::string& Text, char Level, uint32_t A, uint32_t B)
{
    QmfLogRow Row{};
    Row.Level = Level;
    Row.Subject[0] = A;
    Row.Subject[1] = B;
    std::memcpy(Row.Text, Text.data(), std::min(Text.size(), sizeof Row.Text));
    File.LogEvent(static_cast<uint32_t>(Text.size()), Row);
}

// Keeps the order of the document, so comparing the result checks the reading direction as well as
// the choice of records.
std::vector<uint32_t> SeqNs(const nlohmann::json& Doc)
{
    std::vector<uint32_t> Out;
    for (const auto& R : Doc["records"])
        Out.push_back(R["seqN"].get<uint32_t>());
    return Out;
}

// "events.log": ten records written into eight slots, so records 2 to 9 are kept. Record n has
// level 'w' for odd n, subject a = n and b = 100 + n, and is written at March2000 + n seconds.
class QmcliLog : public testing::Test
{
protected:
    // File is declared last and so is destroyed first, before the clock and filesystem it was
    // given pointers to. It is gone when SetUp returns, before a test lets qmcli open the log.
    void SetUp() override
    {
        CQmfDiskFilesystem Fs(m_Dir.Path().c_str());
        CQmfManualTime Clock{ACE_Time_Value(March2000)};
        CQmfLogFile File("events.log", &Fs, &Clock, 8, "ab");
        // A fatal failure in SetUp keeps the test body from running, so an unusable log is
        // reported here and not as a string of mismatches.
        ASSERT_TRUE(File.IsUsable());
        for (uint32_t n = 0; n < 10; ++n) {
            WriteRecord(File, "record " + std::to_string(n), n % 2 ? 'w' : 'i', n, 100 + n);
            // The clock moves after the write, so record 0 carries March2000 itself and record 9
            // carries March2000 + 9.
            Clock.Advance(ACE_Time_Value(1));
        }
    }
    // Times in text are local: TZ gives the zone, UTC unless a test says otherwise.
    QmcliResult Run(const std::vector<std::string>& Args, const std::string& Zone = "UTC0") const
    {
        QmcliRun R;
        // The child works in the test's directory, so tests can name files relatively and expect
        // messages that begin with the bare file name.
        R.Dir = m_Dir.Path();
        // This size shows only in a log that the run creates, which gets four slots; events.log
        // keeps its eight.
        R.Env["QuillmorLogSizeKb"] = "1";
        R.Env["TZ"] = Zone;
        return R(Args);
    }
    // Takes the arguments by value because it puts --json in front of them, where a global option
    // belongs. It is for runs that should succeed; tests of failures call Run and read the
    // document themselves.
    nlohmann::json Json(std::vector<std::string> Args) const
    {
        Args.insert(Args.begin(), "--json");
        const QmcliResult R = Run(Args);
        EXPECT_EQ(R.ExitCode, 0) << R.Err;
        return R.Json();
    }

    TempDir m_Dir;
};

TEST_F(QmcliLog, ShowsTheHeaderAndEveryKeptRecordOldestFirstInLocalTime)
{
    const QmcliResult R = Run({"log", "events.log"});
    ASSERT_EQ(R.ExitCode, 0) << R.Err;
    std::string Expected = "events.log: 8 of 8 slots in use, records 2 to 9, keys ab\n";
    // The seconds are written as "0" plus n, which works because n stays a single digit: record 2
    // shows 00:00:02. Comparing the whole output also fixes spacing, order and the absence of
    // extra lines.
    for (uint32_t n = 2; n < 10; ++n)
        Expected += std::to_string(n) + "  2000-03-01 00:00:0" + std::to_string(n) + "  " +
                    (n % 2 ? "w" : "i") + "  a=" + std::to_string(n) +
                    " b=" + std::to_string(100 + n) + " record " + std::to_string(n) + "\n";
    EXPECT_EQ(R.Out, Expected);
    EXPECT_EQ(R.Err, "");
    // Nine hours east of UTC.
    const QmcliResult East = Run({"log", "-n", "1", "events.log"}, "XST-9");
    // POSIX zone strings count hours west of UTC, so "XST-9" lies nine hours east, and record 2,
    // written at 00:00:02 UTC, shows as 09:00:02. The leading newline in the pattern makes it
    // match at the start of a line.
    EXPECT_NE(East.Out.find("\n2  2000-03-01 09:00:02  i  a=2"), std::string::npos) << East.Out;
}

TEST_F(QmcliLog, ReadsForwardAndBackwardFromAStartWithACount)
{
    struct Case
    {
        std::vector<std::string> Args;
        std::vector<uint32_t> SeqNs;
    };
    // A count beyond what is kept is no error. Starting at 4 in reverse with a count of 10 gives
    // 4, 3, 2 and stops at the oldest record, and starting at 9 with a count of 5 gives 9 alone.
    for (const Case& C :
         {Case{{}, {2, 3, 4, 5, 6, 7, 8, 9}}, Case{{"-n", "3"}, {2, 3, 4}},
          Case{{"--reverse"}, {9, 8, 7, 6, 5, 4, 3, 2}}, Case{{"-r", "-n", "2"}, {9, 8}},
          Case{{"--start", "6"}, {6, 7, 8, 9}}, Case{{"-s", "4", "-n", "2"}, {4, 5}},
          Case{{"-s", "4", "-r", "-n", "10"}, {4, 3, 2}}, Case{{"-s", "9", "-n", "5"}, {9}}}) {
        std::vector<std::string> Args = {"log", "events.log"};
        Args.insert(Args.end(), C.Args.begin(), C.Args.end());
        EXPECT_EQ(SeqNs(Json(Args)), C.SeqNs) << testing::PrintToString(C.Args);
    }
}

TEST_F(QmcliLog, JsonCarriesHeaderAndRecordFields)
{
    const nlohmann::json Doc = Json({"log", "events.log", "-s", "3", "-n", "1"});
    EXPECT_EQ(Doc["file"], "events.log");
    EXPECT_EQ(Doc["slots"], 8);
    EXPECT_EQ(Doc["entryCount"], 8);
    // The next number is one past the newest record, 9, while entryCount covers only the eight
    // still kept. After ten writes the two therefore differ.
    EXPECT_EQ(Doc["nextSeqN"], 10);
    EXPECT_EQ(Doc["kept"], nlohmann::json({{"oldestSeqN", 2}, {"newestSeqN", 9}}));
    EXPECT_EQ(Doc["keyTypes"], "ab");
    ASSERT_EQ(Doc["records"].size(), 1u);
    // The record is compared as a whole object, so an added field fails the test just as a missing
    // or changed one does.
    EXPECT_EQ(Doc["records"][0],
              nlohmann::json({{"seqN", 3},
                              {"time", {{"utc", "2000-03-01T00:00:03Z"}, {"unix", March2000 + 3}}},
                              {"level", "w"},
                              {"timebase", "g"},
                              {"subject", {{"a", 3}, {"b", 103}}},
                              {"text", "record 3"}}));
}

TEST_F(QmcliLog, RecordTextIsShownSafely)
{
    {
        // The inner block ends the log object's life before qmcli reads the file.
        CQmfDiskFilesystem Fs(m_Dir.Path().c_str());
        // No clock is given here, and the records are expected to carry time 0. Text output shows
        // that as a row of dashes, JSON as a null "utc" beside a "unix" of 0.
        CQmfLogFile File("odd.log", &Fs, nullptr, 4, "");
        WriteRecord(File, "bell\a esc\x1b[2J tab\tend", 'i', 0, 0);
        // The level is a control character as well, so the text output must escape the level
        // column and not just the message.
        WriteRecord(File, "bytes \xff\xfe end", '\x01', 0, 0);
    }
    const QmcliResult Text = Run({"log", "odd.log"});
    ASSERT_EQ(Text.ExitCode, 0) << Text.Err;
    // Bell and escape come out as \x07 and \x1B, while the tab and the bytes above 0x7F pass
    // through unchanged.
    EXPECT_EQ(Text.Out, "odd.log: 2 of 4 slots in use, records 0 to 1\n"
                        "0  -------------------  i  bell\\x07 esc\\x1B[2J tab\tend\n"
                        "1  -------------------  \\x01  bytes \xff\xfe end\n");
    const nlohmann::json Doc = Json({"log", "odd.log"});
    EXPECT_EQ(Doc["records"][0]["text"], "bell\a esc\x1b[2J tab\tend");
    EXPECT_EQ(Doc["records"][0]["time"], nlohmann::json({{"utc", nullptr}, {"unix", 0}}));
    // JSON text must be valid UTF-8, so each of the two stray bytes becomes U+FFFD, which is EF BF
    // BD in UTF-8. Control characters need no such replacement, since JSON can escape them.
    EXPECT_EQ(Doc["records"][1]["text"], "bytes \xEF\xBF\xBD\xEF\xBF\xBD end");
}

TEST_F(QmcliLog, AnEmptyLogHasNoRecords)
{
    {
        CQmfDiskFilesystem Fs(m_Dir.Path().c_str());
        // Constructing the object is enough to make the file with its header; nothing is logged.
        CQmfLogFile File("empty.log", &Fs, nullptr, 4, "");
    }
    const QmcliResult R = Run({"log", "empty.log"});
    EXPECT_EQ(R.ExitCode, 0) << R.Err;
    // With no records the line ends after the slot count: there is no range to give, and the log
    // was made without key types.
    EXPECT_EQ(R.Out, "empty.log: 0 of 4 slots in use\n");
    const nlohmann::json Doc = Json({"log", "-r", "empty.log"});
    EXPECT_EQ(Doc["kept"], nullptr);
    // An empty log must still give an array, even when read in reverse, so that a reader of the
    // document can loop over it without a special case.
    EXPECT_EQ(Doc["records"], nlohmann::json::array());
}

TEST_F(QmcliLog, UnreadableFilesAndRecordsNotKeptFail)
{
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // qmcli starts.
    std::ofstream(m_Dir.File("text.log")) << "not a log file at all, just some text\n";
    // A header that claims more slots than the file holds.
    const std::string Whole = FileText(m_Dir.File("events.log"));
    // Keeps the bytes of a five-slot log under a header that says eight.
    std::ofstream(m_Dir.File("short.log"), std::ios::binary) << Whole.substr(0, QmfLogFileBytes(5));
    std::filesystem::create_directory(m_Dir.File("sub.log"));
    // The link points to a good log, so a refusal can only be about the link itself.
    std::filesystem::create_symlink(m_Dir.File("events.log"), m_Dir.File("link.log"));
    struct Case
    {
        std::vector<std::string> Args;
        std::string Message;
    };
    // The last two rows ask for the numbers just outside the kept range of 2 to 9, one at each
    // end.
    for (const Case& C : {
             Case{{"log", "missing.log"}, "missing.log: No such file or directory"},
             Case{{"log", "nodir/x.log"}, "nodir: No such file or directory"},
             Case{{"log", "text.log"},
                  "text.log: not a log file (its header is missing or damaged)"},
             Case{{"log", "short.log"},
                  "short.log: not a log file (its header is missing or damaged)"},
             Case{{"log", "sub.log"}, "sub.log: not a regular file"},
             Case{{"log", "link.log"},
                  "link.log: a symbolic link (log files are opened only directly)"},
             Case{{"log", "events.log", "-s", "1"},
                  "events.log: record 1 is not in the log (it keeps records 2 to 9)"},
             Case{{"log", "events.log", "-s", "10"},
                  "events.log: record 10 is not in the log (it keeps records 2 to 9)"},
         }) {
        const QmcliResult R = Run(C.Args);
        EXPECT_EQ(R.ExitCode, 1) << C.Message;
        EXPECT_EQ(R.Out, "");
        EXPECT_EQ(R.Err, "qmcli: " + C.Message + "\n");
        // The same command is run again with --json: the message must be the same text, without
        // the "qmcli: " prefix and the newline.
        std::vector<std::string> JsonArgs = C.Args;
        JsonArgs.insert(JsonArgs.begin(), "--json");
        const QmcliResult J = Run(JsonArgs);
        EXPECT_EQ(J.ExitCode, 1);
        EXPECT_EQ(J.Json()["error"]["message"], C.Message);
    }
    EXPECT_FALSE(std::filesystem::exists(m_Dir.File("nodir"))); // reading creates nothing
}

// The library's own lines go to the tool's log, not to standard error: a failed connection is
// there with its reason.
TEST_F(QmcliLog, TheToolsLogTakesTheLibrarysLines)
{
    // Sets up its own runner because it needs a password and a larger log than Run gives.
    QmcliRun R;
    R.Dir = m_Dir.Path();
    R.Env = {{"QuillmorLogSizeKb", "4"}, {"QUILLMOR_PASSWORD", "secret"}};
    const std::string Host = QmTest::RandomLoopback(); // nothing listens there
    const QmcliResult Failed = R({"--log-file", "qmcli.log", "-H", Host, "-u", "ops", "connect"});
    // The help text gives 3 as the exit code for a connection that could not be made.
    EXPECT_EQ(Failed.ExitCode, 3) << Failed.Err;
    // Only lines with the library's prefix are ruled out; the tool may still report the failure in
    // its own words.
    EXPECT_EQ(Failed.Err.find("quillmor:"), std::string::npos) << Failed.Err;
    const nlohmann::json Doc = Json({"log", "qmcli.log"});
    bool Found = false;
    // Looks through all the records, since the tool logs lines of its own around the library's.
    for (const auto& Record : Doc["records"])
        Found |= Record["level"] == "w" &&
                 Record["text"].get<std::string>().find("Connect failure (41100001): " + Host +
                                                        ":50204: connect: Connection "
                                                        "refused") != std::string::npos;
    EXPECT_TRUE(Found) << Doc["records"];
}

TEST_F(QmcliLog, TheToolsOwnLogRecordsEachCommandAndItsOutcome)
{
    // Each run adds two records, one as the command starts and one for its outcome. Two runs
    // exactly fill the four slots, so nothing has been overwritten when the log is read back.
    ASSERT_EQ(Run({"--log-file", "qmcli.log", "version"}).ExitCode, 0);
    std::ofstream(m_Dir.File("bad.cfg")) << "version 1;\nversion 2;\n";
    ASSERT_EQ(Run({"--log-file", "qmcli.log", "cfg", "validate", "bad.cfg"}).ExitCode, 1);

    const nlohmann::json Doc = Json({"log", "qmcli.log"});
    EXPECT_EQ(Doc["slots"], 4); // QuillmorLogSizeKb=1: four slots
    std::vector<std::pair<std::string, std::string>> Lines;
    for (const auto& R : Doc["records"]) {
        Lines.emplace_back(R["level"], R["text"]);
        // The tool logs with real time, not the manual clock of SetUp, so its records must be
        // later than March2000.
        EXPECT_GT(R["time"]["unix"].get<uint32_t>(), March2000);
    }
    EXPECT_EQ(Lines, (std::vector<std::pair<std::string, std::string>>{
                         {"i", "qmcli version"},
                         {"i", "qmcli version: done"},
                         {"i", "qmcli cfg validate"},
                         {"e", "qmcli cfg validate failed: bad.cfg:2: Duplicate version field "
                               "in header (DupHeaderField, 0x41000402)"}}));

    // An existing log keeps its records and its size; the ring goes on.
    ASSERT_EQ(Run({"--log-file", "events.log", "version"}).ExitCode, 0);
    const nlohmann::json Events = Json({"log", "events.log", "-r", "-n", "3"});
    // QuillmorLogSizeKb is 1 for this run too, yet the log keeps the eight slots it was made with.
    EXPECT_EQ(Events["slots"], 8);
    // The run adds records 10 and 11 after the newest of SetUp, 9. Read in reverse with a count of
    // 3, that gives 11, 10, 9.
    EXPECT_EQ(SeqNs(Events), (std::vector<uint32_t>{11, 10, 9}));
    EXPECT_EQ(Events["records"][2]["text"], "record 9");
}

TEST_F(QmcliLog, TheToolsOwnLogNeverReplacesAnotherFile)
{
    std::ofstream(m_Dir.File("notes.txt")) << "precious";
    const QmcliResult R = Run({"--log-file", "notes.txt", "version"});
    EXPECT_EQ(R.ExitCode, 1);
    // The command must not run when its log cannot be opened, so not even the version is printed.
    EXPECT_EQ(R.Out, "");
    EXPECT_EQ(R.Err, "qmcli: notes.txt: exists and is not a log file; it is left as it is\n");
    EXPECT_EQ(FileText(m_Dir.File("notes.txt")), "precious");

    const QmcliResult NoDir = Run({"--json", "--log-file", "gone/qmcli.log", "version"});
    EXPECT_EQ(NoDir.ExitCode, 1);
    // The message names the missing directory, not the log file, and the check below makes sure
    // that qmcli did not create it.
    EXPECT_EQ(NoDir.Json()["error"]["message"], "gone: No such file or directory");
    EXPECT_FALSE(std::filesystem::exists(m_Dir.File("gone")));
}

} // namespace
