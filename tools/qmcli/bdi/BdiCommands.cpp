// qmcli bdi fetch: billing records in batches, once or following as they arrive until
// interrupted; as a text table, CSV (--csv) or JSON (--json).
#include "qmcli/CliContext.h"
#include "qmcli/InterfaceSession.h"
#include "qmcli/ParsedOption.h"
#include "qmcli/StopSignals.h"
#include "qmcli/bdi/BdiBatch.h"
#include "qmcli/bdi/BdiRecordForms.h"
#include "qmcli/bdi/BdiSession.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <thread>

using namespace Tavrin::QuillmorDotNet;

namespace {

struct FetchArgs
{
    uint32_t Max = 128;
    bool Follow = false;
    bool Csv = false;
};

// How long a follow waits after a batch that left nothing waiting.
constexpr auto FollowPause = std::chrono::milliseconds(500);

// Prints records as they come in the chosen form: the CSV header or the table's before the
// first.
class CRecordPrinter
{
public:
    CRecordPrinter(COutput& Out, bool Csv) : m_Out(Out), m_Csv(Csv) {}

    void Print(const nlohmann::json& Record)
    {
        if (m_Out.Json()) {
            ++m_Printed;
            return m_Out.JsonLine(Record);
        }
        if (m_Printed++ == 0) m_Out.Line(m_Csv ? BdiCsvHeader() : BdiTableHeader());
        m_Out.Line(m_Csv ? BdiCsvRow(Record) : BdiTableRow(Record));
    }
    // A line of text that is not a record; none for CSV.
    void Note(const std::string& Text)
    {
        if (!m_Csv) m_Out.Line(Text);
    }
    uint64_t Printed() const { return m_Printed; }

private:
    COutput& m_Out;
    bool m_Csv;
    uint64_t m_Printed = 0;
};

std::string Records(uint64_t N)
{
    return std::to_string(N) + (N == 1 ? " record" : " records");
}

void FetchOnce(CCliContext& Ctx, const FetchArgs& A, CBdiSession& S)
{
    const BdiBatch B = BdiFetchBatch(S.Client(), A.Max);
    if (Ctx.Output().Json()) {
        Ctx.Output().Result(
            {{"records", B.Records}, {"overflow", B.Overflow}, {"remaining", B.Remaining}},
            nullptr);
        return;
    }
    CRecordPrinter Printer(Ctx.Output(), A.Csv);
    for (const nlohmann::json& R : B.Records)
        Printer.Print(R);
    Printer.Note(Records(B.Records.size()) + ", " + std::to_string(B.Remaining) + " still waiting");
}

// Fetches until interrupted, at once again while records wait, after a pause otherwise.
void Follow(CCliContext& Ctx, const FetchArgs& A, CBdiSession& S)
{
    COutput& Out = Ctx.Output();
    CRecordPrinter Printer(Out, A.Csv);
    if (Out.Json())
        Out.JsonLine({{"following", true}, {"max", A.Max}});
    else
        Printer.Note("following billing records (Ctrl-C ends)");
    while (!QmcliStopRequested()) {
        const BdiBatch B = BdiFetchBatch(S.Client(), A.Max);
        for (const nlohmann::json& R : B.Records)
            Printer.Print(R);
        if (B.Overflow) continue;
        const auto Until = std::chrono::steady_clock::now() + FollowPause;
        while (!QmcliStopRequested() && std::chrono::steady_clock::now() < Until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (Out.Json())
        Out.JsonLine({{"followed", true}, {"fetched", Printer.Printed()}});
    else
        Printer.Note(Records(Printer.Printed()) + " fetched");
}

} // namespace

void AddBdiCommands(CLI::App& Program, CCliContext& Ctx)
{
    auto* Bdi = Program.add_subcommand("bdi", "Billing data: fetch");
    Bdi->require_subcommand(1);
    auto A = std::make_shared<FetchArgs>();
    auto* Fetch = Bdi->add_subcommand(
        "fetch", "Fetch the next batch of billing records; with --follow keep fetching as they "
                 "arrive, until interrupted (Ctrl-C)");
    Fetch->add_option("-n,--max", A->Max, "The most records a batch holds (default 128)")
        ->check(QmcliRange(1, 4294967295.0));
    Fetch->add_flag("-f,--follow", A->Follow, "Keep fetching as records arrive");
    Fetch->add_flag("--csv", A->Csv, "Records as CSV, with a header line");
    Ctx.CheckWhenSelected(Fetch, [&Ctx, A] {
        if (A->Csv && Ctx.Options().Json)
            throw CLI::ValidationError("--csv", "records are CSV or JSON, not both");
    });
    Ctx.OnSelected(Fetch, [&Ctx, A] {
        const CStopSignals Signals;
        WithSession<BdiInterface>(Ctx, [&](CBdiSession& S, const CSecret&) {
            (A->Follow ? Follow : FetchOnce)(Ctx, *A, S);
        });
    });
}
