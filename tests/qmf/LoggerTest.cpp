// Loggers and the log task: lines from any thread written in order on the task's thread,
// truncation, sizes, names, file system choice, keys and filters, pool refusal and lifetime.
#include "Qmf/CQmfDiskFilesystem.h"
#include "Qmf/CQmfLogTask.h"
#include "Qmf/CQmfLogger.h"
#include "Qmf/CQmfManualTime.h"
#include "Qmf/CQmfParseException.h"
#include "Qmf/QmfLogSize.h"
#include "Qmf/QmfResultCodes.h"
#include "support/ActorTestSupport.h"
#include "support/CCollectingReader.h"
#include "support/CMemFilesystem.h"
#include "support/CScopedEnv.h"
#include "support/LogFileKit.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

// Holds the task's thread until opened, so that posted lines stay queued.
class CGateCmd : public CQmfCommand
{
public:
    // Blocks the thread that runs the command, so whatever was queued behind it waits. If Open was
    // called earlier, it returns at once.
    void Execute() override { m_Opened.wait(); }
    // May be called only once per gate, as a second set_value throws.
    void Open() { m_Open.set_value(); }

private:
    std::promise<void> m_Open;
    // Initialised from m_Open, so it must stay declared after it.
    std::shared_future<void> m_Opened = m_Open.get_future().share();
};

// Reads from the oldest record still held. If the reader cannot be positioned, as with a log that
// has no records, the result is an empty list and not a failure. Call Sync on the task first, or
// lines still in its queue will be missing.
std::vector<CCollectingReader::Record> ReadAll(CQmfFilesystem& Fs, const char* NameP)
{
    CCollectingReader Reader(&Fs, NameP);
    if (Reader.SetPosition(Reader.GetOldestSeqN())) Reader.GetForward(0xFFFFFFFF);
    return Reader.Records;
}

std::vector<std::string> Texts(const std::vector<CCollectingReader::Record>& Records)
{
    std::vector<std::string> Out;
    for (const auto& R : Records)
        Out.push_back(R.Text());
    return Out;
}

class LogTaskTest : public testing::Test
{
protected:
    // Returns an empty reference when the task refuses the name. The final true selects the
    // lasting file system, and the default of 16 KB gives 64 slots.
    TQmfRef<CQmfLogger> NewLogger(const char* NameP, const char* KeysP = "", uint32_t Kb = 16)
    {
        return TQmfRef<CQmfLogger>(m_TaskP->CreateLogger(NameP, KeysP, Kb, true));
    }

    // Members are destroyed in reverse order, so the reference to the task goes first, while the
    // clock, the file system and the ACE scope it works with still exist. Keep m_TaskP last.
    AceScope m_Ace;
    CMemFilesystem m_Fs;
    CQmfManualTime m_Clock{ACE_Time_Value(5000)};
    // There is no volatile storage here, so every log lands in m_Fs.
    TQmfRef<CQmfLogTask> m_TaskP{new CQmfLogTask(nullptr, &m_Fs, 1 << 20, &m_Clock)};
};

TEST_F(LogTaskTest, TaskIsTheActorLogTask)
{
    EXPECT_STREQ(m_TaskP->NameP(), "LogTask");
    // The task runs as soon as it is constructed; no separate start call is needed.
    EXPECT_EQ(m_TaskP->RunState(), RunRunning);
    EXPECT_EQ(m_TaskP->TimeP(), &m_Clock);
    EXPECT_STREQ(m_TaskP->PoolP()->Name(), "Log Task");
}

TEST_F(LogTaskTest, LinesAreWrittenWithLevelClockAndText)
{
    TQmfRef<CQmfLogger> LoggerP = NewLogger("main");
    ASSERT_TRUE(LoggerP);
    EXPECT_FALSE(LoggerP->InMyThread());
    EXPECT_TRUE(LoggerP->LogEvent('i', "connected to %s:%d", "host", 50101));
    EXPECT_TRUE(LoggerP->LogEvent('w', "refused %u", 7u));
    // LogText takes the string as it is. As a format for LogEvent, the same text would look for an
    // argument that was not passed.
    EXPECT_TRUE(LoggerP->LogText('e', "100% verbatim %s"));
    // Returns after the task has dealt with the lines queued so far, which makes the file ready to
    // be read.
    ASSERT_EQ(m_TaskP->Sync(), 0u);

    const auto Records = ReadAll(m_Fs, "main");
    ASSERT_EQ(Texts(Records), (std::vector<std::string>{"connected to host:50101", "refused 7",
                                                        "100% verbatim %s"}));
    const char Levels[] = {'i', 'w', 'e'};
    for (size_t i = 0; i < Records.size(); ++i) {
        EXPECT_EQ(Records[i].Row.Level, Levels[i]);
        EXPECT_EQ(Records[i].Row.Timebase, 'g');
        EXPECT_EQ(Records[i].Row.Timestamp, 5000u);
    }
}

TEST_F(LogTaskTest, ParseErrorsAreLoggedWithTheirLineWhenOneApplies)
{
    TQmfRef<CQmfLogger> LoggerP = NewLogger("cfg");
    CQmfParseException(QmfRc::ParseError, "Expected '='", 12).LogEvent(LoggerP, 'e', "a.cfg");
    CQmfParseException(QmfRc::InvalidImage, "Invalid image").LogEvent(LoggerP, 'w', "b.img");
    // Without a logger the call does nothing, so only two records are expected below.
    CQmfParseException(QmfRc::ParseError, "ignored", 3).LogEvent(nullptr, 'e', "c.cfg");
    ASSERT_EQ(m_TaskP->Sync(), 0u);

    const auto Records = ReadAll(m_Fs, "cfg");
    ASSERT_EQ(Texts(Records), (std::vector<std::string>{"Expected '=' in line 12 of file a.cfg",
                                                        "Invalid image in file b.img"}));
    EXPECT_EQ(Records[0].Row.Level, 'e');
    EXPECT_EQ(Records[1].Row.Level, 'w');
}

TEST_F(LogTaskTest, EachThreadsLinesKeepTheirOrder)
{
    constexpr int Threads = 4;
    constexpr int Lines = 100;
    // 128 KB gives 512 slots, enough for all 400 lines, so the ring overwrites none of them.
    TQmfRef<CQmfLogger> LoggerP = NewLogger("shared", "", 128);
    std::vector<std::thread> Writers;
    for (int t = 0; t < Threads; ++t) {
        // t is captured by value because the loop changes it while the threads are running.
        Writers.emplace_back([&, t] {
            for (int n = 0; n < Lines; ++n)
                ASSERT_TRUE(LoggerP->LogEvent('i', "%d %d", t, n));
        });
    }
    for (auto& W : Writers)
        W.join();
    ASSERT_EQ(m_TaskP->Sync(), 0u);

    const auto Records = ReadAll(m_Fs, "shared");
    ASSERT_EQ(Records.size(), size_t(Threads * Lines));
    // Holds the next number expected from each thread. Lines of different threads may interleave
    // freely; only the order within one thread is fixed.
    int NextOf[Threads] = {};
    for (const auto& R : Records) {
        int t = -1, n = -1;
        ASSERT_EQ(std::sscanf(R.Row.Text, "%d %d", &t, &n), 2);
        ASSERT_TRUE(t >= 0 && t < Threads);
        EXPECT_EQ(n, NextOf[t]++) << "thread " << t;
    }
}

class LoggerTextLength : public LogTaskTest, public testing::WithParamInterface<size_t>
{
};

TEST_P(LoggerTextLength, LongLinesAreCutTo233Characters)
{
    const std::string Text(GetParam(), 'x');
    // The text field has 234 bytes, and the last one is kept for the terminator.
    const size_t Kept = GetParam() < 233 ? GetParam() : 233;
    TQmfRef<CQmfLogger> LoggerP = NewLogger("cut", "", 1);
    ASSERT_TRUE(LoggerP->LogEvent('i', "%s", Text.c_str()));
    // LogEvent formats its text and LogText copies it, so the cut is checked on both ways in.
    ASSERT_TRUE(LoggerP->LogText('i', Text.c_str()));
    ASSERT_EQ(m_TaskP->Sync(), 0u);
    EXPECT_EQ(Texts(ReadAll(m_Fs, "cut")),
              (std::vector<std::string>{std::string(Kept, 'x'), std::string(Kept, 'x')}));
    const auto Bytes = m_Fs.Bytes("cut");
    // The text starts 22 bytes into its slot. For 233 characters the terminator sits at 22 + 233 =
    // 255, the last byte of the 256-byte slot.
    for (uint32_t Slot = 0; Slot < 2; ++Slot)
        EXPECT_EQ(Bytes[QmfLogSlotOffset(Slot) + 22 + Kept], 0);
}

// 233 is the longest text kept whole; 234 loses one character.
INSTANTIATE_TEST_SUITE_P(Lengths, LoggerTextLength,
                         testing::Values(size_t(0), size_t(232), size_t(233), size_t(234),
                                         size_t(1000)));

struct EnvSize
{
    const char* Name;
    const char* Env;
    uint32_t Slots;
};

class LoggerDefaultSize : public LogTaskTest, public testing::WithParamInterface<EnvSize>
{
protected:
    // The base fixture is built first, so the task already exists when the variable is set. The
    // size must therefore be looked up when a logger is created, not when the task is.
    CScopedEnv m_Env{QmfLogSizeEnvVar, GetParam().Env};
};

TEST_P(LoggerDefaultSize, ComesFromTheEnvironmentWhenNoneIsAsked)
{
    TQmfRef<CQmfLogger> LoggerP(m_TaskP->CreateLogger("sized", "", 0, true));
    ASSERT_TRUE(LoggerP);
    // The file has its full size from the start: "2" gives 8 slots and 32 + 256 * 8 = 2080 bytes.
    EXPECT_EQ(m_Fs.Bytes("sized").size(), 32 + 256 * size_t(GetParam().Slots));
    EXPECT_EQ(StoredHead(m_Fs, "sized").Size, GetParam().Slots);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoggerDefaultSize,
                         testing::Values(EnvSize{"NotSet", nullptr, 41920}, EnvSize{"Two", "2", 8},
                                         EnvSize{"Zero", "0", 41920},
                                         EnvSize{"NotANumber", "big", 41920}),
                         [](const testing::TestParamInfo<EnvSize>& Info) {
                             return Info.param.Name;
                         });

TEST_F(LogTaskTest, LoggersAreFoundByTheirFirstFifteenCharacters)
{
    TQmfRef<CQmfLogger> AP = NewLogger("alpha");
    EXPECT_EQ(m_TaskP->CreateLogger("alpha", "", 1, true), nullptr);
    EXPECT_EQ(m_TaskP->Logger("alpha"), AP);
    EXPECT_FALSE(m_TaskP->Logger("beta"));
    EXPECT_FALSE(m_TaskP->Logger(nullptr));
    EXPECT_EQ(m_TaskP->CreateLogger(nullptr, "", 1, true), nullptr);

    // 17 characters long. Only the first 15 identify the logger, so a name ending in "OZZ" instead
    // of "OPQ" finds the same one and cannot be created beside it.
    TQmfRef<CQmfLogger> LongP = NewLogger("ABCDEFGHIJKLMNOPQ");
    ASSERT_TRUE(LongP);
    EXPECT_STREQ(LongP->NameP(), "ABCDEFGHIJKLMNO");
    EXPECT_TRUE(m_Fs.Exists("ABCDEFGHIJKLMNOPQ")); // the file has the whole name
    EXPECT_EQ(m_TaskP->Logger("ABCDEFGHIJKLMNOZZ"), LongP);
    EXPECT_EQ(m_TaskP->CreateLogger("ABCDEFGHIJKLMNOZZ", "", 1, true), nullptr);

    m_TaskP->RemoveLogger("alpha");
    EXPECT_FALSE(m_TaskP->Logger("alpha"));
    EXPECT_TRUE(AP->LogEvent('i', "still logs")); // forgotten by the task, still alive
    ASSERT_EQ(m_TaskP->Sync(), 0u);
    EXPECT_EQ(Texts(ReadAll(m_Fs, "alpha")), std::vector<std::string>{"still logs"});

    LongP = nullptr; // the last reference unregisters it
    EXPECT_FALSE(m_TaskP->Logger("ABCDEFGHIJKLMNOPQ"));
    // The name is free again, and the file left behind by the earlier logger does not stand in the
    // way.
    EXPECT_TRUE(NewLogger("ABCDEFGHIJKLMNOPQ"));
}

TEST(CQmfLogTask, LoggersUseTheVolatileStorageUnlessAskedOrItIsMissing)
{
    AceScope Ace;
    CMemFilesystem Volatile;
    CMemFilesystem Lasting;
    CQmfManualTime Time(ACE_Time_Value(1));
    TQmfRef<CQmfLogTask> BothP(new CQmfLogTask(&Volatile, &Lasting, 0, &Time));
    // The last argument asks for lasting storage; false takes the volatile one where the task has
    // it.
    TQmfRef<CQmfLogger> VP(BothP->CreateLogger("v", "", 1, false));
    TQmfRef<CQmfLogger> NP(BothP->CreateLogger("n", "", 1, true));
    TQmfRef<CQmfLogTask> OnlyP(new CQmfLogTask(nullptr, &Lasting, 0, &Time));
    TQmfRef<CQmfLogger> OP(OnlyP->CreateLogger("o", "", 1, false));
    EXPECT_TRUE(Volatile.Exists("v"));
    EXPECT_FALSE(Lasting.Exists("v"));
    EXPECT_TRUE(Lasting.Exists("n"));
    EXPECT_FALSE(Volatile.Exists("n"));
    EXPECT_TRUE(Lasting.Exists("o"));

    // With no file system at all, a logger is still created and accepts lines, so callers need no
    // special case. A true result then says only that the line was queued.
    TQmfRef<CQmfLogTask> NoneP(new CQmfLogTask(nullptr, nullptr, 0, &Time));
    TQmfRef<CQmfLogger> DropP(NoneP->CreateLogger("d", "", 1, false));
    ASSERT_TRUE(DropP);
    EXPECT_TRUE(DropP->LogEvent('i', "nowhere to go"));
    EXPECT_EQ(NoneP->Sync(), 0u);
}

TEST_F(LogTaskTest, TaskLinesGoToEveryLoggerAsText)
{
    TQmfRef<CQmfLogger> AP = NewLogger("a");
    TQmfRef<CQmfLogger> BP = NewLogger("b");
    // The task's own LogEvent takes finished text, not a format, so "%d%%" must arrive unchanged.
    m_TaskP->LogEvent('e', "%d%% down");
    ASSERT_EQ(m_TaskP->Sync(), 0u);
    for (const char* NameP : {"a", "b"}) {
        const auto Records = ReadAll(m_Fs, NameP);
        ASSERT_EQ(Records.size(), 1u) << NameP;
        EXPECT_EQ(Records[0].Text(), "%d%% down");
        EXPECT_EQ(Records[0].Row.Level, 'e');
    }
}

class RecordingFilter : public CQmfLogFilter
{
public:
    // Several filters share one Calls vector, which is how the order between them becomes visible.
    RecordingFilter(int Id, std::vector<int>& Calls) : m_Id(Id), m_Calls(Calls) {}
    void Notify_Entry(TQmfRef<CQmfLogEntry> EntryP) override
    {
        m_Calls.push_back(m_Id);
        Subjects.push_back(EntryP->Row().Subject[1]);
        // Once false it stays false, so a single call on another thread, or one made before
        // LoggerP was set, is remembered.
        OnTaskThread = OnTaskThread && LoggerP && LoggerP->InMyThread();
        // Acts on a single entry only, since the flag is cleared at the end of the block.
        if (Reenter) {
            ReenterAdd = LoggerP->AddFilter(99, this, 'a', 1);
            ReenterLogged = LoggerP->LogEvent('i', "from inside a filter");
            Reenter = false;
        }
    }

    CQmfLogger* LoggerP = nullptr;
    std::vector<uint32_t> Subjects;
    bool OnTaskThread = true;
    bool Reenter = false;
    // Starts with the opposite of the expected result, as ReenterLogged does, so a block that
    // never ran cannot pass for a success.
    bool ReenterAdd = true;
    bool ReenterLogged = false;

private:
    int m_Id;
    std::vector<int>& m_Calls;
};

TEST_F(LogTaskTest, KeysFillTheSubjectAndFiltersSeeMatchingEntriesInNumberOrder)
{
    TQmfRef<CQmfLogger> LoggerP = NewLogger("keyed", "ab");
    std::vector<int> Calls; // touched on the task's thread only, read after Sync
    // The logger is given plain pointers to these, so they must live until the last Sync has
    // returned.
    RecordingFilter Late(5, Calls), Early(2, Calls), Other(3, Calls);
    for (RecordingFilter* F : {&Late, &Early, &Other})
        F->LoggerP = LoggerP;
    ASSERT_TRUE(LoggerP->AddFilter(5, &Late, 'b', 7));
    ASSERT_TRUE(LoggerP->AddFilter(2, &Early, 'b', 7));
    ASSERT_TRUE(LoggerP->AddFilter(3, &Other, 'a', 7));
    EXPECT_FALSE(LoggerP->AddFilter(2, &Other, 'a', 1)); // number taken
    // Number 4 is free, so it is the null filter that causes the refusal.
    EXPECT_FALSE(LoggerP->AddFilter(4, nullptr, 'a', 1));

    for (uint32_t B : {7u, 8u}) {
        TQmfRef<CQmfLogEntry> EntryP = LoggerP->NewEntryP();
        ASSERT_TRUE(EntryP);
        EntryP->Row().Level = 'i';
        std::snprintf(EntryP->Row().Text, sizeof EntryP->Row().Text, "b=%u", B);
        EntryP->KeySet().Add('b', B);
        // The file has only the types 'a' and 'b', so this 9 never reaches the Subject.
        EntryP->KeySet().Add('c', 9);
        LoggerP->LogEvent(EntryP);
    }
    ASSERT_EQ(m_TaskP->Sync(), 0u);

    const auto Records = ReadAll(m_Fs, "keyed");
    ASSERT_EQ(Texts(Records), (std::vector<std::string>{"b=7", "b=8"}));
    EXPECT_EQ(std::vector<uint32_t>(Records[0].Row.Subject, Records[0].Row.Subject + 4),
              (std::vector<uint32_t>{0, 7, 0, 0}));
    // Only b=7 matches, and filter 2 runs before 5 although it was added later. Other waits for
    // 'a' = 7, but Subject[0] is 0 in both entries.
    EXPECT_EQ(Calls, (std::vector<int>{2, 5}));
    EXPECT_EQ(Early.Subjects, std::vector<uint32_t>{7});
    EXPECT_TRUE(Early.OnTaskThread);

    EXPECT_TRUE(LoggerP->RemoveFilter(2));
    EXPECT_FALSE(LoggerP->RemoveFilter(2));
    // The queue was drained by Sync, so the task's thread is not using the filter while the flag
    // is set.
    Late.Reenter = true;
    TQmfRef<CQmfLogEntry> EntryP = LoggerP->NewEntryP();
    EntryP->KeySet().Add('b', 7);
    LoggerP->LogEvent(EntryP);
    ASSERT_EQ(m_TaskP->Sync(), 0u);
    ASSERT_EQ(m_TaskP->Sync(), 0u); // the line logged from inside the filter was queued
    // Just one more call: filter 2 is gone, and the line logged from inside carries no key, so it
    // does not match 'b' = 7.
    EXPECT_EQ(Calls, (std::vector<int>{2, 5, 5}));
    EXPECT_FALSE(Late.ReenterAdd);
    EXPECT_TRUE(Late.ReenterLogged);
    EXPECT_EQ(Texts(ReadAll(m_Fs, "keyed")).back(), "from inside a filter");
}

TEST(CQmfLogTask, RefusedEntriesReturnFalseAndQueuedLinesAreWrittenLater)
{
    AceScope Ace;
    CMemFilesystem Fs;
    CQmfManualTime Time(ACE_Time_Value(1));
    TQmfRef<CQmfLogTask> TaskP(new CQmfLogTask(nullptr, &Fs, 100, &Time)); // raised to 4096
    // 4 KB gives 16 slots. The 4096-byte pool cannot hold more than 16 entries with a 256-byte row
    // each, so no accepted line is overwritten before it is read.
    TQmfRef<CQmfLogger> LoggerP(TaskP->CreateLogger("small", "", 4, true));
    TQmfRef<CGateCmd> GateP(new CGateCmd);
    // Must be queued before the lines. With the task held at the gate, no entry goes back to the
    // pool and the loop is bound to fill it.
    ASSERT_EQ(TaskP->Qi(GateP), 0u);

    testing::internal::CaptureStderr();
    std::vector<std::string> Accepted;
    bool Refused = false;
    // Stops at the first refusal; the limit of 1000 only keeps the loop finite should none come.
    for (int n = 0; n < 1000 && !Refused; ++n) {
        const std::string Text = "queued " + std::to_string(n);
        if (LoggerP->LogText('i', Text.c_str()))
            Accepted.push_back(Text);
        else
            Refused = true;
    }
    const std::string Errors = testing::internal::GetCapturedStderr();
    // Without this, Sync would wait for a task that is itself waiting at the gate.
    GateP->Open();
    ASSERT_EQ(TaskP->Sync(), 0u);
    EXPECT_TRUE(Refused);
    EXPECT_NE(Errors.find("Log Task"), std::string::npos) << Errors;

    // Every line reported as logged arrives, in order; a refusal (no room for the entry or for
    // the message carrying it) is reported, never a silent loss.
    EXPECT_EQ(Texts(ReadAll(Fs, "small")), Accepted);
    // Written entries have given their room back, so a refusal is not permanent.
    EXPECT_TRUE(LoggerP->LogText('i', "room again"));
    ASSERT_EQ(TaskP->Sync(), 0u);
    EXPECT_EQ(Texts(ReadAll(Fs, "small")).back(), "room again");
}

TEST(CQmfLogTask, LinesForAStoppedTaskAreDropped)
{
    AceScope Ace;
    CMemFilesystem Fs;
    CQmfManualTime Time(ACE_Time_Value(1));
    TQmfRef<CQmfLogTask> TaskP(new CQmfLogTask(nullptr, &Fs, 0, &Time));
    TQmfRef<CQmfLogger> LoggerP(TaskP->CreateLogger("late", "", 1, true));
    ASSERT_EQ(TaskP->Shutdown(true), 0u);
    // The logger outlives the stop and can still be called; it reports the loss by returning
    // false.
    EXPECT_FALSE(LoggerP->LogEvent('i', "after the stop"));
    EXPECT_NE(TaskP->Sync(), 0u);
    EXPECT_TRUE(ReadAll(Fs, "late").empty());
}

TEST(CQmfLogTask, EndsCleanlyWhenItsLastReferenceGoesOnItsOwnThread)
{
    AceScope Ace;
    CMemFilesystem Fs;
    CQmfManualTime Time(ACE_Time_Value(1));
    // Taken before the task exists, so the wait below looks for a return to this count and does
    // not assume zero.
    const uint32_t ActorsBefore = CQmfActor::InstanceCount();
    TQmfRef<CQmfLogTask> TaskP(new CQmfLogTask(nullptr, &Fs, 0, &Time));
    TQmfRef<CQmfLogger> LoggerP(TaskP->CreateLogger("last", "", 1, true));
    TQmfRef<CGateCmd> GateP(new CGateCmd);
    // Keeps the line in the queue until both references are dropped; otherwise the task might
    // write it first and end on the test's thread.
    ASSERT_EQ(TaskP->Qi(GateP), 0u);
    ASSERT_TRUE(LoggerP->LogEvent('i', "the last line"));
    // Only the queued line now holds the logger, and only the logger holds the task.
    LoggerP = nullptr;
    TaskP = nullptr;
    GateP->Open();
    // The end happens on another thread, so it has to be polled for. Fs and Time must not go away
    // before it.
    EXPECT_TRUE(WaitFor([&] { return CQmfActor::InstanceCount() == ActorsBefore; },
                        std::chrono::seconds(20)));
    EXPECT_EQ(Texts(ReadAll(Fs, "last")), std::vector<std::string>{"the last line"});
}

TEST(CQmfLogTask, ReaderFollowsALoggerOverOrdinaryFiles)
{
    AceScope Ace;
    // 256 KB gives 1024 slots, so all 500 lines stay in the file even if the reader falls far
    // behind.
    constexpr int Total = 500;
    TempDir Dir;
    CQmfDiskFilesystem Fs(Dir.Path().c_str());
    CQmfManualTime Time(ACE_Time_Value(42));
    TQmfRef<CQmfLogTask> TaskP(new CQmfLogTask(nullptr, &Fs, 1 << 16, &Time));
    TQmfRef<CQmfLogger> LoggerP(TaskP->CreateLogger("live", "", 256, true));
    ASSERT_TRUE(LoggerP);

    CCollectingReader Reader(&Fs, "live");
    std::thread Writer([&] {
        for (int n = 0; n < Total; ++n) {
            // A refused line is tried again with the same n. It used up no sequence number, which
            // is why SeqN equals n in the checks below.
            while (!LoggerP->LogEvent('i', "line %d", n))
                std::this_thread::yield(); // the pool is full until the task catches up
        }
    });
    Reader.Follow(size_t(Total), 64, std::chrono::seconds(30));
    // Must come before the first ASSERT, which may leave the function: destroying a thread that
    // has not been joined ends the program.
    Writer.join();
    ASSERT_EQ(Reader.Records.size(), size_t(Total));
    for (int n = 0; n < Total; ++n) {
        ASSERT_EQ(Reader.Records[n].SeqN, uint32_t(n));
        ASSERT_EQ(Reader.Records[n].Text(), "line " + std::to_string(n));
        ASSERT_EQ(Reader.Records[n].Row.Timestamp, 42u);
    }
}

} // namespace
