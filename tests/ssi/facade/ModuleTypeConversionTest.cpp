// ModuleTypeConversion: the 18 names both ways, the monitor's own name, case, and unknown names.
#include "Tavrin/ModuleTypeConversion.h"
#include "Tavrin/GeneralException.h"
#include "support/FacadeRaised.h"

#include <gtest/gtest.h>

using namespace Tavrin::QuillmorDotNet;

namespace {

TEST(ModuleTypeConversion, NamesEveryModuleAndFindsItBackIgnoringCase)
{
    // The position of a name is the value of its enumerator, so the order matters as much as the
    // spelling.
    const char* const Names[] = {
        "System",  "Core",  "Enterprise", "RZone",           "Bsm",        "BillX",
        "Encoder", "netSC", "WebI",       "Gateway",         "SMTP",       "TNPP",
        "SDP",     "MDT",   "TAP",        "CoverageMonitor", "AlarmRelay", "WCTP"};
    for (uint32_t v = 0; v < 18; ++v) {
        const auto Module = static_cast<ModuleType>(v);
        EXPECT_EQ(ModuleTypeConversion::getModuleName(Module), std::string(Names[v]));
        EXPECT_EQ(ModuleTypeConversion::getModuleId(Names[v]), Module);
    }
    EXPECT_EQ(ModuleTypeConversion::getModuleId("netsc"), ModuleType::netSC);
    EXPECT_EQ(ModuleTypeConversion::getModuleId("NETSC"), ModuleType::netSC);
    // The enumerator is Monitor but its module name is "CoverageMonitor", which is why "Monitor"
    // is among the unknown names below.
    EXPECT_EQ(ModuleTypeConversion::getModuleId("coveragemonitor"), ModuleType::Monitor);
    // 18 is one past the last module. A value without a name gives an empty result, whereas a name
    // without a value raises.
    EXPECT_EQ(ModuleTypeConversion::getModuleName(static_cast<ModuleType>(18)), std::nullopt);
}

TEST(ModuleTypeConversion, UnknownNamesRaiseWithAllBitsSet)
{
    // "Core " shows that blanks are not trimmed, and a null pointer raises just as an unknown name
    // does.
    for (const char* NameP :
         {"Monitor", "Shadow", "", "Core ", static_cast<const char*>(nullptr)}) {
        // The code is the positive 4294967295: a 32-bit -1 widened with its sign would not be
        // equal.
        EXPECT_EQ(QmTest::FailCodeOf([&] { ModuleTypeConversion::getModuleId(NameP); }),
                  int64_t{0xFFFFFFFF})
            << (NameP ? NameP : "(null)");
    }
}

} // namespace
