// The command families of qmcli. Each family adds its subcommands to the program in a file of its
// own; the declarations and the list of them are generated from the file names (see
// CMakeLists.txt): <Name>Command.cpp or <Name>Commands.cpp in tools/qmcli defines
// Add<Name>Command(s), and an interface's folder tools/qmcli/<iface> holds <Iface>Commands.cpp,
// which defines Add<Iface>Commands.
#pragma once

#include "qmcli/QmcliFamilyList.h"

namespace CLI {
class App;
}
class CCliContext;

using QmcliCommandFamily = void (*)(CLI::App& Program, CCliContext& Ctx);

// The global options and every command family, on Program.
void AddQmcliCommands(CLI::App& Program, CCliContext& Ctx);
