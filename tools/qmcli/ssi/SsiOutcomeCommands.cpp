// qmcli ssi backup, restore: the request started, and its outcome event waited for.
#include "qmcli/ssi/SsiCommands.h"

#include "qmcli/CliContext.h"
#include "qmcli/CliError.h"
#include "qmcli/InterfaceSession.h"
#include "qmcli/ParsedOption.h"
#include "qmcli/Progress.h"
#include "qmcli/ValueForms.h"
#include "qmcli/ssi/SsiSession.h"

#include <CLI/CLI.hpp>

#include <ostream>

using namespace Tavrin::QuillmorDotNet;

namespace {

// A backup or restore may take the request's whole lifetime (300 transport seconds).
constexpr auto OutcomeDeadline = std::chrono::seconds(330);

// backup and restore: start the request and wait for its outcome event.
void AddOutcome(CLI::App& Ssi, CCliContext& Ctx, bool Backup)
{
    // Modules stays at All when --modules is not given.
    struct Args
    {
        std::string Url;
        ModuleMask Modules = ModuleMask::All;
    };
    auto A = std::make_shared<Args>();
    const std::string Name = Backup ? "backup" : "restore";
    auto* Command = Ssi.add_subcommand(
        Name, Backup ? "Back the system up to a path or URL and wait for the outcome"
                     : "Restore the system from a backup and wait for the outcome");
    Command->add_option("URL", A->Url, "Path or URL of the backup")->required();
    AddParsedOption<ModuleMask>(
        *Command, "--modules", QmcliParseModules, [A](ModuleMask Mask) { A->Modules = Mask; },
        "all, none, a number or module names separated by commas",
        "Modules: all (default), none, a mask, or names separated by commas");
    // Captured by value except for Ctx, since this runs after AddOutcome has returned; Ctx must
    // outlive the command.
    Ctx.OnSelected(Command, [&Ctx, A, Name, Backup] {
        // Declared outside the session's function because Result prints it after WithSession has
        // returned. It grows on the way, so an error carries what is known by then.
        nlohmann::json Doc = {{"url", A->Url}, {"modules", QmcliModuleMaskJson(A->Modules)}};
        WithSession<SsiInterface>(Ctx, [&](CSsiSession& S, const CSecret&) {
            // Must name the event that belongs to the request sent below; with the other one,
            // WaitFor would wait for an outcome of the wrong operation.
            const char* EventP = Backup ? "SystemBackupEvent" : "SystemRestoreEvent";
            if (Backup)
                S.Client().BackupSystem(A->Url, A->Modules);
            else
                S.Client().RestoreSystem(A->Url, A->Modules);
            const std::string Where = (Backup ? " to " : " from ") + A->Url;
            Ctx.Output().Line(Name + " of " + QmcliModuleMaskText(Doc["modules"]) + Where +
                              " started");
            // Declared outside the block so that it outlives Progress, which ends with the block,
            // before an error or the result is written.
            std::optional<QmcliEvent> E;
            {
                const CProgress Progress(Ctx.Output(), Name + Where + ": waiting for the outcome",
                                         std::chrono::milliseconds(0));
                E = S.WaitFor(EventP, OutcomeDeadline);
            }
            // Nothing within OutcomeDeadline is an error of its own, with the URL and modules but
            // no result code in its detail.
            if (!E) throw CCliError(Name + ": no outcome came", Doc);
            Doc["event"] = E->Name;
            Doc["result"] = QmcliCodeJson(E->Code);
            if (E->Code != 0) {
                // The code is added to a copy, made for the error alone.
                nlohmann::json Detail = Doc;
                QmcliAddCode(Detail, E->Code);
                throw CCliError(Name + " failed: " + QmcliCodeText(E->Code), Detail);
            }
        });
        // Reached only with a result code of 0, as the other outcomes throw above, so the text can
        // say Success outright.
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
