// qmcli ssi: every operation of the system status client, from the files of its parts.
#include "qmcli/ssi/SsiCommands.h"

#include "qmcli/Commands.h"

#include <CLI/CLI.hpp>

void AddSsiCommands(CLI::App& Program, CCliContext& Ctx)
{
    auto* Ssi = Program.add_subcommand(
        "ssi", "System status: files, alarms, watch, index, compat, group, passwd, errtext, "
               "pause, resume, failback, backup, restore");
    Ssi->require_subcommand(1);
    AddSsiFileCommands(*Ssi, Ctx);
    AddSsiAlarmCommands(*Ssi, Ctx);
    AddSsiWatchCommand(*Ssi, Ctx);
    AddSsiValueCommands(*Ssi, Ctx);
    AddSsiControlCommands(*Ssi, Ctx);
    AddSsiOutcomeCommands(*Ssi, Ctx);
}
