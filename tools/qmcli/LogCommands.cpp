// qmcli log: the records of a log file, read forward from the oldest or backward from the
// newest, or from a given sequence number.
#include "qmcli/CliContext.h"
#include "qmcli/CliError.h"
#include "qmcli/Commands.h"
#include "qmcli/LogFileAccess.h"
#include "qmcli/ParsedOption.h"
#include "qmcli/ValueForms.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <ostream>

namespace {

// Registers the log command and carries it out. The command line is parsed into a LogArgs, and
// ReadLog then opens the file, takes a copy of its header, positions the reader and lets it
// collect records in the chosen direction. The collected records are turned into a JSON document
// and, for people, into lines of text; COutput decides which of the two is shown. The header's key
// letters label the subject values in both forms.
struct LogArgs
{
    std::string Path;
    std::optional<uint32_t> Count;
    std::optional<uint32_t> Start;
    bool Reverse = false;
};

std::string KeyTypes(const QmfLogHead& Head)
{
    // The key letters may fill the whole array with no terminating zero, so the length is bounded
    // by QmfLogKeyCount.
    return std::string(Head.KeyTypes, ::strnlen(Head.KeyTypes, QmfLogKeyCount));
}

nlohmann::json RecordJson(const QmcliLogRecord& R, const std::string& Keys)
{
    nlohmann::json Subject = nlohmann::json::object();
    // The letter at position k names the subject value at position k: keys "ab" with values 7 and
    // 9 give {"a": 7, "b": 9}.
    for (size_t k = 0; k < Keys.size(); ++k)
        Subject[std::string(1, Keys[k])] = R.Row.Subject[k];
    return {{"seqN", R.SeqN},
            {"time", QmcliTimeJson(R.Row.Timestamp)},
            {"level", std::string(1, R.Row.Level)},
            {"timebase", std::string(1, R.Row.Timebase)},
            {"subject", Subject},
            {"text", std::string(R.Row.Text, R.Row.TextLen())}};
}

void PrintRecord(std::ostream& Out, const QmcliLogRecord& R, const std::string& Keys)
{
    // A record written while the time was unknown has dashes as wide as a time.
    Out << R.SeqN << "  "
        << (R.Row.Timestamp ? QmcliLocalTime(R.Row.Timestamp) : std::string(19, '-')) << "  "
        << COutput::Printable(std::string(1, R.Row.Level)) << "  ";
    for (size_t k = 0; k < Keys.size(); ++k)
        Out << COutput::Printable(std::string(1, Keys[k])) << '=' << R.Row.Subject[k] << ' ';
    Out << COutput::Printable(std::string(R.Row.Text, R.Row.TextLen())) << '\n';
}

void ReadLog(CCliContext& Ctx, const LogArgs& A)
{
    // The reader is given pointers to this object's storage and name, so File is declared first
    // and is destroyed after it. CheckReadable comes before the reader so that a missing or
    // unreadable file gets its own message, not the one about a damaged header.
    CLogFileAccess File(A.Path);
    File.CheckReadable();
    CKeepingLogReader Reader(&File.Filesystem(), File.NameP());
    if (!Reader.IsUsable())
        throw CCliError(A.Path + ": not a log file (its header is missing or damaged)",
                        {{"file", A.Path}});
    const QmfLogHead Head = Reader.Head();
    const uint32_t Oldest = Head.OldestSeqN();
    // NextSeqN is the number the next record will get, so with an oldest of 5 and a NextSeqN of 9
    // the log keeps 5 to 8. Both bounds are used only when EntryCount is not zero, since an empty
    // log has no oldest or newest record.
    const uint32_t Newest = Head.NextSeqN - 1;
    const uint32_t Count = A.Count ? *A.Count : Head.EntryCount;
    if (A.Start) {
        if (!Reader.SetPosition(*A.Start)) {
            std::string Kept = Head.EntryCount ? "it keeps records " + std::to_string(Oldest) +
                                                     " to " + std::to_string(Newest)
                                               : "it keeps no records";
            throw CCliError(A.Path + ": record " + std::to_string(*A.Start) +
                                " is not in the log (" + Kept + ")",
                            {{"file", A.Path}});
        }
    } else if (Head.EntryCount) {
        // With no start given, reading begins at the end of the log from which the chosen
        // direction can cover all of it.
        Reader.SetPosition(A.Reverse ? Newest : Oldest);
    }
    // An empty log read without a start was never positioned, so nothing is read and the result
    // simply has no records.
    if (Head.EntryCount || A.Start) {
        if (A.Reverse)
            Reader.GetReverse(Count);
        else
            Reader.GetForward(Count);
    }

    const std::string Keys = KeyTypes(Head);
    nlohmann::json Records = nlohmann::json::array();
    if (Ctx.Output().Json())
        for (const QmcliLogRecord& R : Reader.Records)
            Records.push_back(RecordJson(R, Keys));
    // Stays null in the JSON for an empty log, so that a script does not take meaningless bounds
    // for real ones.
    nlohmann::json Kept = nullptr;
    if (Head.EntryCount) Kept = {{"oldestSeqN", Oldest}, {"newestSeqN", Newest}};
    const nlohmann::json Doc = {{"file", A.Path},
                                {"slots", Head.Size},
                                {"entryCount", Head.EntryCount},
                                {"nextSeqN", Head.NextSeqN},
                                {"kept", Kept},
                                {"keyTypes", Keys},
                                {"records", Records}};
    // The text form captures locals by reference, which holds because Result calls it before
    // returning.
    Ctx.Output().Result(Doc, [&](std::ostream& Out) {
        Out << COutput::Printable(A.Path) << ": " << Head.EntryCount << " of " << Head.Size
            << " slots in use";
        if (Head.EntryCount) Out << ", records " << Oldest << " to " << Newest;
        if (!Keys.empty()) Out << ", keys " << COutput::Printable(Keys);
        Out << '\n';
        for (const QmcliLogRecord& R : Reader.Records)
            PrintRecord(Out, R, Keys);
    });
}

} // namespace

void AddLogCommands(CLI::App& Program, CCliContext& Ctx)
{
    auto* Command = Program.add_subcommand(
        "log", "Read a log file: forward from the oldest record, or backward from the newest");
    // The options write into this object and the callback reads it after this function has
    // returned, so the callback shares its ownership.
    auto A = std::make_shared<LogArgs>();
    Command->add_option("FILE", A->Path, "Log file")->required();
    // A count of 0 is refused while parsing; leaving the option out keeps Count empty, which
    // ReadLog takes as the header's EntryCount.
    Command->add_option("-n,--count", A->Count, "Records to show (default: all kept)")
        ->check(QmcliRange(1, UINT32_MAX));
    Command->add_option("-s,--start", A->Start,
                        "Sequence number of the first record shown (default: the oldest, or "
                        "with --reverse the newest)");
    Command->add_flag("-r,--reverse", A->Reverse, "Read from newer to older records");
    Ctx.OnSelected(Command, [&Ctx, A] { ReadLog(Ctx, *A); });
}
