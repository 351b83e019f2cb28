// The parts of the qmcli ssi family, a file each; SsiCommands.cpp puts them together under ssi.
#pragma once

namespace CLI {
class App;
}
class CCliContext;

// files get, put, lock, release, delete, uid.
void AddSsiFileCommands(CLI::App& Ssi, CCliContext& Ctx);
// alarms list, clear, test.
void AddSsiAlarmCommands(CLI::App& Ssi, CCliContext& Ctx);
// watch.
void AddSsiWatchCommand(CLI::App& Ssi, CCliContext& Ctx);
// index, compat, group, errtext.
void AddSsiValueCommands(CLI::App& Ssi, CCliContext& Ctx);
// passwd, pause, resume, failback.
void AddSsiControlCommands(CLI::App& Ssi, CCliContext& Ctx);
// backup, restore.
void AddSsiOutcomeCommands(CLI::App& Ssi, CCliContext& Ctx);
