// qmcli ssi backup, restore: the request started, and its outcome event waited for.
#include "qmcli/ssi/SsiCommands.h"

#include "qmcli/CliContext.h"
#include "qmcli/CliError.h"
#include "qmcli/InterfaceSession.h"
#include "qmcli/ssi/SsiSession.h"
#include "qmcli/ssi/SsiValueText.h"

#include <CLI/CLI.hpp>

#include <ostream>

using namespace Tavrin::QuillmorDotNet;

namespace {

// A backup or restore may take the request's whole lifetime (300 transport seconds).
constexpr auto OutcomeDeadline = std::chrono::seconds(330);

// backup and restore: start the request and wait for its outcome event.
void AddOutcome(CLI::App& Ssi, CCliContext& Ctx, bool Backup)
{
    struct Args
    {
        std::string Url;
        std::string Modules = "all";
    };
    auto A = std::make_shared<Args>();
    const std::string Name = Backup ? "backup" : "restore";
    auto* Command = Ssi.add_subcommand(
        Name, Backup ? "Back the system up to a path or URL and wait for the outcome"
                     : "Restore the system from a backup and wait for the outcome");
    Command->add_option("URL", A->Url, "Path or URL of the backup")->required();
    Command->add_option("--modules", A->Modules,
                        "Modules: all (default), none, a mask, or names separated by commas");
    Ctx.OnSelected(Command, [&Ctx, A, Name, Backup] {
        const std::optional<ModuleMask> Mask = SsiParseModules(A->Modules);
        if (!Mask) throw CCliError("--modules '" + A->Modules + "': all, none, a number or names");
        nlohmann::json Doc;
        WithSession<SsiInterface>(Ctx, [&](CSsiSession& S, const CSecret&) {
            const char* EventP = Backup ? "SystemBackupEvent" : "SystemRestoreEvent";
            if (Backup)
                S.Client().BackupSystem(A->Url, *Mask);
            else
                S.Client().RestoreSystem(A->Url, *Mask);
            Ctx.Output().Line(Name + " of modules " + SsiHex8(int64_t(uint32_t(*Mask))) + " " +
                              (Backup ? "to " : "from ") + A->Url + " started");
            const std::optional<QmcliEvent> E = S.WaitFor(EventP, OutcomeDeadline);
            if (!E) throw CCliError(Name + ": no outcome came");
            Doc = {{"url", A->Url},
                   {"modules", uint32_t(*Mask)},
                   {"event", E->Name},
                   {"result", E->Code}};
            if (E->Code != 0) {
                const std::string Text = QmcliCodeText(E->Code);
                nlohmann::json Detail = Doc;
                Detail["code"] = E->Code;
                throw CCliError(Name + " failed: " + Text, Detail);
            }
        });
        Ctx.Output().Result(Doc, [&](std::ostream& Out) {
            Out << Name << " of " << COutput::Printable(A->Url) << ": Success\n";
        });
    });
}

} // namespace

void AddSsiOutcomeCommands(CLI::App& Ssi, CCliContext& Ctx)
{
    AddOutcome(Ssi, Ctx, true);
    AddOutcome(Ssi, Ctx, false);
}
