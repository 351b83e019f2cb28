// The module port table: the server port of each module over TCP and over SSL, and the transport
// kind that a port stands for.
#pragma once

#include "Tavrin/ModuleType.h"
#include "Tavrin/TransportType.h"

#include <array>
#include <cstdint>

namespace Tavrin::QuillmorDotNet {

struct ModulePortRow
{
    ModuleType Module;
    uint16_t TcpPort;
    uint16_t SslPort;
};

// Modules not listed (SMTP, TNPP, SDP, MDT, TAP) have no port. Core, RZone, Bsm and Gateway take
// TCP on 501xx and SSL on 502xx; the others the other way round.
inline constexpr std::array<ModulePortRow, 13> ModulePortTable{{
    {ModuleType::System, 50204, 50104},
    {ModuleType::Core, 50103, 50203},
    {ModuleType::Enterprise, 50208, 50108},
    {ModuleType::RZone, 50100, 50200},
    {ModuleType::Bsm, 50101, 50201},
    {ModuleType::BillX, 50210, 50110},
    {ModuleType::Encoder, 50211, 50111},
    {ModuleType::netSC, 50205, 50105},
    {ModuleType::WebI, 50207, 50107},
    {ModuleType::Gateway, 50109, 50209},
    {ModuleType::Monitor, 50218, 50118},
    {ModuleType::AlarmRelay, 50219, 50119},
    {ModuleType::WCTP, 50220, 50120},
}};

// The transport kinds of a connect address.
constexpr uint32_t PortKindNone = 0;
constexpr uint32_t PortKindTcp = 1;
constexpr uint32_t PortKindSsl = 2;

// The server port of Module; any Transport other than Tcp counts as Ssl. A module without a port
// raises ArgumentOutOfRangeException for "Module", "Module is not a valid ModuleType.".
int64_t ModulePort(ModuleType Module, TransportType Transport);

// PortKindTcp for one of the table's TCP ports, PortKindSsl for one of its SSL ports,
// PortKindNone for any other number.
uint32_t PortTransportKind(int64_t Port);

} // namespace Tavrin::QuillmorDotNet
