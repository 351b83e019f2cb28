// The command families of qmcli. Each family adds its subcommands to the program in a file of its
// own; a new family is declared here and listed in Commands.cpp.
#pragma once

namespace CLI {
class App;
}
class CCliContext;

using QmcliCommandFamily = void (*)(CLI::App& Program, CCliContext& Ctx);

void AddCfgCommands(CLI::App& Program, CCliContext& Ctx);
void AddConnectCommand(CLI::App& Program, CCliContext& Ctx);
void AddDemoCommand(CLI::App& Program, CCliContext& Ctx);
void AddLogCommands(CLI::App& Program, CCliContext& Ctx);
void AddSsiCommands(CLI::App& Program, CCliContext& Ctx);
void AddVersionCommand(CLI::App& Program, CCliContext& Ctx);

// The global options and every command family, on Program.
void AddQmcliCommands(CLI::App& Program, CCliContext& Ctx);
