// qmcli dpi: every operation of the provisioning client, and the listing of all devices.
#include "qmcli/dpi/DpiCommands.h"

#include <CLI/CLI.hpp>

void AddDpiCommands(CLI::App& Program, CCliContext& Ctx)
{
    auto* Dpi = Program.add_subcommand(
        "dpi", "Provisioning: read, add, change and delete accounts, devices, aliases, groups and "
               "the other database records; counts, key lists, device paging, swap");
    Dpi->require_subcommand(1);
    AddDpiOperationCommands(*Dpi, Ctx);
    AddDpiDeviceListCommand(*Dpi, Ctx);
}
