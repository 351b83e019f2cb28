// The parts of qmcli dpi, each adding its commands to the family.
#pragma once

namespace CLI {
class App;
}
class CCliContext;

// One command per provisioning operation: get-device, add-device, get-num-devices, ...
void AddDpiOperationCommands(CLI::App& Dpi, CCliContext& Ctx);
// devices: every device (or an account's), page by page through the server's cursor.
void AddDpiDeviceListCommand(CLI::App& Dpi, CCliContext& Ctx);
