// qmcli sqi: the queue statistics files listed and opened, their first and last hours, and the
// pages of a range of hours, each hour's or summed.
#include "Interface/SqiHourKey.h"
#include "Tavrin/QmStringList.h"
#include "qmcli/CliContext.h"
#include "qmcli/InterfaceSession.h"
#include "qmcli/ParsedOption.h"
#include "qmcli/ValueForms.h"
#include "qmcli/sqi/SqiPageJson.h"
#include "qmcli/sqi/SqiSession.h"

#include <CLI/CLI.hpp>

#include <optional>
#include <ostream>

using namespace Tavrin::QuillmorDotNet;

namespace {

// Where an hour range starts, and the file to open first (none: the server's choice).
struct RangeArgs
{
    // Empty means that OpenFile makes no call, so a file opened earlier in the session stays in
    // use.
    std::string File;
    // Filled by AddRange, for the commands that take a range; the range command itself uses File
    // alone.
    uint32_t From = 0;
    uint32_t Count = 1;
};

// An hour as its key, or as WEEK:HOUR.
std::optional<uint32_t> ParseHour(const std::string& Text)
{
    // The colon decides the form: without one the whole text is a key, with one the parts before
    // and after it are the week and the hour.
    const size_t Colon = Text.find(':');
    if (Colon == std::string::npos) {
        const std::optional<uint64_t> Key = QmcliParseNumber(Text);
        // Refused here, because the cast below would otherwise cut a larger number to some other
        // hour's key.
        if (!Key || *Key > UINT32_MAX) return std::nullopt;
        return uint32_t(*Key);
    }
    const std::optional<uint64_t> Week = QmcliParseNumber(Text.substr(0, Colon));
    const std::optional<uint64_t> Hour = QmcliParseNumber(Text.substr(Colon + 1));
    // Hours count from 0, so an hour equal to SqiHoursPerWeek is refused instead of running into
    // the next week.
    if (!Week || !Hour || *Hour >= SqiHoursPerWeek || *Week * SqiHoursPerWeek + *Hour > UINT32_MAX)
        return std::nullopt;
    return SqiHourKey(uint32_t(*Week), uint32_t(*Hour));
}

void AddFileOption(CLI::App& Command, RangeArgs& A)
{
    Command.add_option("-f,--file", A.File, "Open this statistics file first");
}

// FROM is added before COUNT, and the parser fills positional arguments in that order. The options
// keep references to A, so A has to live until the command line has been parsed.
void AddRange(CLI::App& Command, RangeArgs& A, uint32_t MaxCount)
{
    AddParsedOption<uint32_t>(
        Command, "FROM", ParseHour, [&A](uint32_t Key) { A.From = Key; },
        "an hour key or WEEK:HOUR", "The first hour: its key, or WEEK:HOUR")
        ->required();
    // The lower limit of 1 matters beyond the message: Hours divides by the count.
    Command.add_option("COUNT", A.Count, "The number of hours")
        ->required()
        ->check(QmcliRange(1, MaxCount));
    AddFileOption(Command, A);
}

void OpenFile(CSqiSession& S, const RangeArgs& A)
{
    if (!A.File.empty()) S.Client().FileOpen(A.File);
}

// The client gives week and hour separately; going through the key gives the same JSON form as the
// start of a range.
nlohmann::json HourOf(SqiClient& Client, bool First)
{
    int64_t Week = 0;
    int64_t Hour = 0;
    if (First)
        Client.GetFirstHour(&Week, &Hour);
    else
        Client.GetLastHour(&Week, &Hour);
    return SqiHourJson(SqiHourKey(uint32_t(Week), uint32_t(Hour)));
}

// Gives the hour as WEEK:HOUR and as its key, the two forms that ParseHour accepts for FROM.
std::string HourText(const nlohmann::json& Hour)
{
    return std::to_string(Hour["week"].get<uint32_t>()) + ":" +
           std::to_string(Hour["hourOfWeek"].get<uint32_t>()) + " (key " +
           std::to_string(Hour["key"].get<uint32_t>()) + ")";
}

// The pages of Count hours from From, in one request.
nlohmann::json Hours(CSqiSession& S, uint32_t From, uint32_t Count)
{
    // CltnP owns the collection for the length of this call, and the loop turns its pages into
    // JSON before it is released.
    std::unique_ptr<SqiPageCltn> CltnP =
        S.Client().GetPageCltn(SqiKeyWeek(From), SqiKeyHour(From), Count);
    const int64_t Pages = CltnP->PageCount();
    // When every hour has as many pages, page p is of hour p / PerHour.
    const int64_t PerHour = Pages % Count == 0 ? Pages / Count : 0;
    nlohmann::json List = nlohmann::json::array();
    for (int64_t P = 0; P < Pages; ++P) {
        // With 6 pages for 2 hours PerHour is 3, so page 4 belongs to the hour From + 1 and is its
        // subzone 1.
        nlohmann::json Entry = {{"index", P}, {"page", SqiPageJson(*CltnP->Page(P))}};
        if (PerHour != 0) {
            Entry["hour"] = SqiHourJson(From + uint32_t(P / PerHour));
            Entry["subzone"] = P % PerHour;
        } else {
            // With 7 pages for 2 hours the pages cannot be assigned to hours. The hour is then
            // left out, and the subzone is simply the page's index.
            Entry["subzone"] = P;
        }
        List.push_back(std::move(Entry));
    }
    return List;
}

void AddHours(CLI::App& Sqi, CCliContext& Ctx)
{
    // Shared with the callback, which runs after this function has returned and the options have
    // filled it.
    auto A = std::make_shared<RangeArgs>();
    auto* Command = AddSessionCommand<SqiInterface>(
        Sqi, Ctx, "hours", "Show the pages of COUNT hours from FROM, hour by hour",
        [A](CSqiSession& S, const CSecret&) {
            // Comes before the request, so that the pages are taken from the file named by --file.
            OpenFile(S, *A);
            return nlohmann::json{{"start", SqiHourJson(A->From)},
                                  {"count", A->Count},
                                  {"pages", Hours(S, A->From, A->Count)}};
        },
        SqiPrintPages);
    // One request covers the whole range here, so the count is limited to a week.
    AddRange(*Command, *A, SqiHoursPerWeek);
}

void AddSum(CLI::App& Sqi, CCliContext& Ctx)
{
    auto A = std::make_shared<RangeArgs>();
    auto* Command = AddSessionCommand<SqiInterface>(
        Sqi, Ctx, "sum", "Show the pages of COUNT hours from FROM summed, subzone by subzone",
        [A](CSqiSession& S, const CSecret&) {
            OpenFile(S, *A);
            nlohmann::json Sums = nlohmann::json::array();
            // An hour a request, since servers limit the pages of one.
            for (uint32_t H = 0; H < A->Count; ++H) {
                // With a count of 1 all pages belong to the one hour, so the subzone is the page's
                // index within that hour.
                for (const nlohmann::json& Entry : Hours(S, A->From + H, 1)) {
                    const size_t Zone = Entry["subzone"].get<size_t>();
                    // Grows the list until it has this subzone, so that position and subzone
                    // number agree: subzone 2 on an empty list adds 0, 1 and 2. Hours may differ
                    // in their number of pages; one with fewer leaves the later sums as they are.
                    while (Sums.size() <= Zone)
                        Sums.push_back(
                            {{"subzone", Sums.size()}, {"page", nlohmann::json::object()}});
                    // The sum starts as an empty object, and SqiAddPage adds each hour's page into
                    // it in place.
                    SqiAddPage(Sums[Zone]["page"], Entry["page"]);
                }
            }
            return nlohmann::json{
                {"start", SqiHourJson(A->From)}, {"count", A->Count}, {"pages", Sums}};
        },
        SqiPrintPages);
    // Allows 8784 hours, far more than the hours command, because each request covers a single
    // hour. The longest range therefore makes 8784 requests.
    AddRange(*Command, *A, 24 * 366);
}

void AddRangeCommand(CLI::App& Sqi, CCliContext& Ctx)
{
    auto A = std::make_shared<RangeArgs>();
    auto* Command = AddSessionCommand<SqiInterface>(
        Sqi, Ctx, "range", "Show the first and last hour of the statistics file",
        [A](CSqiSession& S, const CSecret&) {
            OpenFile(S, *A);
            // Two separate requests, both made after OpenFile so that they refer to the same file.
            return nlohmann::json{{"firstHour", HourOf(S.Client(), true)},
                                  {"lastHour", HourOf(S.Client(), false)}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            Out << "first " << HourText(Doc["firstHour"]) << "\nlast  " << HourText(Doc["lastHour"])
                << '\n';
        });
    AddFileOption(*Command, *A);
}

} // namespace

void AddSqiCommands(CLI::App& Program, CCliContext& Ctx)
{
    auto* Sqi = Program.add_subcommand("sqi", "Queue statistics: files, open, range, hours, sum");
    Sqi->require_subcommand(1);
    AddSessionCommand<SqiInterface>(
        *Sqi, Ctx, "files", "List the statistics files",
        [](CSqiSession& S, const CSecret&) {
            return nlohmann::json{{"files", QmcliNamesJson(*S.Client().GetFiles())}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) { QmcliPrintNames(Out, Doc["files"]); });
    // The NAME option writes into this string during parsing and the callback reads it later, so
    // both share it.
    auto File = std::make_shared<std::string>();
    auto* Open = AddSessionCommand<SqiInterface>(
        *Sqi, Ctx, "open", "Open a statistics file for the commands after it in the session",
        [File](CSqiSession& S, const CSecret&) {
            // The file stays open in the session's client. Later range, hours and sum commands
            // without --file make no FileOpen call of their own and so work on it.
            S.Client().FileOpen(*File);
            return nlohmann::json{{"file", *File}, {"opened", true}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            // The name goes through Printable for the terminal, while the JSON document keeps it
            // as given.
            Out << "opened " << COutput::Printable(Doc["file"].get<std::string>()) << '\n';
        });
    Open->add_option("NAME", *File, "The file's name (as sqi files lists it)")->required();
    AddRangeCommand(*Sqi, Ctx);
    AddHours(*Sqi, Ctx);
    AddSum(*Sqi, Ctx);
}
