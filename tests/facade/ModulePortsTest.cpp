// The module port table both ways, modules without ports, module names and the mask operators.
#include "Tavrin/ModulePorts.h"
#include "Tavrin/PlatformExceptions.h"
#include "support/FacadeRaised.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {
using namespace Tavrin::QuillmorDotNet;

struct PortCase
{
    const char* Name;
    uint32_t Module;
    int64_t Tcp;
    int64_t Ssl;
};

// Neither port follows from the other by a fixed rule: System has TCP at 50204 and SSL 100 below
// it, while Core has TCP at 50103 and SSL 100 above. That is why both columns are written out.
// Modules 10 to 14 are left out because they have no ports.
const PortCase Ports[] = {
    {"System", 0, 50204, 50104},  {"Core", 1, 50103, 50203},     {"Enterprise", 2, 50208, 50108},
    {"RZone", 3, 50100, 50200},   {"Bsm", 4, 50101, 50201},      {"BillX", 5, 50210, 50110},
    {"Encoder", 6, 50211, 50111}, {"netSC", 7, 50205, 50105},    {"WebI", 8, 50207, 50107},
    {"Gateway", 9, 50109, 50209}, {"Monitor", 15, 50218, 50118}, {"AlarmRelay", 16, 50219, 50119},
    {"WCTP", 17, 50220, 50120},
};

class ModulePortOf : public testing::TestWithParam<PortCase>
{
};

TEST_P(ModulePortOf, BothTransportsAndBack)
{
    const PortCase& C = GetParam();
    const auto Module = static_cast<ModuleType>(C.Module);
    EXPECT_EQ(ModulePort(Module, TransportType::Tcp), C.Tcp);
    EXPECT_EQ(ModulePort(Module, TransportType::Ssl), C.Ssl);
    // Any transport value other than Tcp is SSL.
    EXPECT_EQ(ModulePort(Module, static_cast<TransportType>(2)), C.Ssl);
    EXPECT_EQ(ModulePort(Module, static_cast<TransportType>(0xFFFFFFFF)), C.Ssl);
    // The way back needs no module: the 26 ports in the table are distinct, so a port number alone
    // settles the transport.
    EXPECT_EQ(PortTransportKind(C.Tcp), PortKindTcp);
    EXPECT_EQ(PortTransportKind(C.Ssl), PortKindSsl);
}

// The generator makes the module's name part of the test's name, so a failure tells which row
// broke. GoogleTest requires these names to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(EveryModule, ModulePortOf, testing::ValuesIn(Ports),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ModulePort, ModulesWithoutPortAndValuesOutOfRangeAreRefused)
{
    // 10 to 14 are modules that have a name but no port, and 18 is the first number past the last
    // module. Both kinds are refused with the same error, and the largest values check that the
    // number is not used as an index first.
    for (uint32_t Value : {10u, 11u, 12u, 13u, 14u, 18u, 19u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        for (TransportType T : {TransportType::Tcp, TransportType::Ssl}) {
            SCOPED_TRACE("module " + std::to_string(Value));
            const auto E = QmTest::Raised<ArgumentOutOfRangeException>(
                [&] { ModulePort(static_cast<ModuleType>(Value), T); });
            EXPECT_EQ(E.ParamName(), "Module");
            EXPECT_EQ(E.Message(), "Module is not a valid ModuleType.");
            EXPECT_STREQ(E.what(), "Module is not a valid ModuleType.");
        }
    }
}

TEST(PortTransportKind, EveryOtherNumberHasNoKind)
{
    std::set<int64_t> TablePorts;
    for (const PortCase& C : Ports)
        TablePorts.insert({C.Tcp, C.Ssl});
    // Checks the gaps inside and around the table's range, so a range test in place of an exact
    // lookup would be caught.
    for (int64_t Port = 50000; Port < 50400; ++Port)
        if (!TablePorts.count(Port)) {
            EXPECT_EQ(PortTransportKind(Port), PortKindNone) << Port;
        }
    // The number must be compared at full width: 50204 + 65536 is 115740, which cut to 16 bits
    // would be 50204 again and pass for TCP.
    for (int64_t Port : {int64_t{0}, int64_t{-50204}, int64_t{50204} + 65536, int64_t{1} << 40})
        EXPECT_EQ(PortTransportKind(Port), PortKindNone) << Port;
}

TEST(ModuleType, NamesBothWays)
{
    // The position in this array is the module's number, so the order of the names is part of the
    // check.
    const std::string Names[] = {"System",  "Core",  "Enterprise", "RZone",   "Bsm",        "BillX",
                                 "Encoder", "netSC", "WebI",       "Gateway", "SMTP",       "TNPP",
                                 "SDP",     "MDT",   "TAP",        "Monitor", "AlarmRelay", "WCTP"};
    for (uint32_t Value = 0; Value < 18; ++Value) {
        const auto Module = static_cast<ModuleType>(Value);
        // Has to stop the test on null, because the next line compares the pointer's text with a
        // string.
        ASSERT_NE(ModuleTypeName(Module), nullptr);
        EXPECT_EQ(ModuleTypeName(Module), Names[Value]);
        EXPECT_EQ(ModuleTypeFromName(Names[Value]), Module);
    }
    EXPECT_EQ(ModuleTypeName(static_cast<ModuleType>(18)), nullptr);
    // Lookup by name ignores case but needs the whole name: a prefix, a longer word, a number and
    // an empty text are refused below.
    EXPECT_EQ(ModuleTypeFromName("NETSC"), ModuleType::netSC);
    EXPECT_EQ(ModuleTypeFromName("alarmrelay"), ModuleType::AlarmRelay);
    for (const char* Bad : {"", "Sys", "Systems", "17"})
        EXPECT_FALSE(ModuleTypeFromName(Bad).has_value()) << Bad;
    // The view is 8 characters long, with a zero after "System". A comparison that stopped at the
    // zero would wrongly accept it.
    EXPECT_FALSE(ModuleTypeFromName(std::string_view("System\0x", 8)).has_value());
}

TEST(ModuleMask, BitPerModuleAndOperators)
{
    // A module's bit is 1 shifted by its number: netSC is 7 and gives 0x80, WCTP is 17 and gives
    // 0x20000. All sets the full 32 bits, including those no module uses.
    EXPECT_EQ(static_cast<uint32_t>(ModuleMask::System), 0x1u);
    EXPECT_EQ(static_cast<uint32_t>(ModuleMask::netSC), 0x80u);
    EXPECT_EQ(static_cast<uint32_t>(ModuleMask::Monitor), 0x8000u);
    EXPECT_EQ(static_cast<uint32_t>(ModuleMask::WCTP), 0x20000u);
    EXPECT_EQ(static_cast<uint32_t>(ModuleMask::All), 0xFFFFFFFFu);

    ModuleMask M = ModuleMask::Core | ModuleMask::Gateway;
    // Core is 0x2 and Gateway 0x200, so together they are 0x202.
    EXPECT_EQ(static_cast<uint32_t>(M), 0x202u);
    EXPECT_EQ(M & ModuleMask::Gateway, ModuleMask::Gateway);
    EXPECT_EQ(M & ModuleMask::System, ModuleMask::None);
    EXPECT_EQ(static_cast<uint32_t>(~M), 0xFFFFFDFDu);
    EXPECT_EQ(~ModuleMask::All, ModuleMask::None);
    M |= ModuleMask::WCTP;
    // M is 0x20202 before this line; clearing Core's 0x2 leaves 0x20200, which is Gateway and
    // WCTP.
    M &= ~ModuleMask::Core;
    EXPECT_EQ(M, ModuleMask::Gateway | ModuleMask::WCTP);
}

} // namespace
