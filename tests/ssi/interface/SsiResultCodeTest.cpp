// The system status code family: layout, names, the public enumeration and its exception class.
#include "Interface/SsiResultCodes.h"
#include "Tavrin/GeneralException.h"
#include "Tavrin/QuillmorErrorCodes.h"
#include "Tavrin/QuillmorException.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {
using namespace Tavrin::QuillmorDotNet;

// Checks that the code table, the name lookup, the constants, the enumeration and the exceptions
// agree with each other. The first test walks the whole table and looks each value up again by
// number; the others pin chosen values to literals, so that a renumbered code is noticed.
TEST(SsiErrorCode, EveryCodeIsOfFamilyTwoAndDistinct)
{
    size_t Count = 0;
    const QmfCodeEntry* TableP = SsiErrorCodeEntries(&Count);
    ASSERT_EQ(Count, 35u);
    std::set<uint32_t> Values;
    for (size_t i = 0; i < Count; ++i) {
        // The upper twelve bits give the family: 0x41200013 >> 20 is 0x412.
        EXPECT_EQ(TableP[i].Value >> 20, 0x412u) << TableP[i].Name;
        // insert reports false in second when the value is already in the set, which exposes a
        // duplicate.
        EXPECT_TRUE(Values.insert(TableP[i].Value).second) << TableP[i].Name;
        EXPECT_STREQ(SsiErrorCodeName(TableP[i].Value), TableP[i].Name);
    }
}

TEST(SsiErrorCode, NamesValuesAndEnumeration)
{
    struct Case
    {
        uint32_t Value;
        const char* Name;
    };
    for (const Case& C :
         {Case{0x41200000, "FileLocked"}, Case{0x4120000A, "UnrecognizedPdu"},
          Case{0x4120000E, "FileMissing"}, Case{0x41200010, "FileIoError"},
          Case{0x4120001D, "UnsupportedRequest"}, Case{0x41200021, "FallbackNotPossible"},
          Case{0x41200100, "BackupBusy"}}) {
        ASSERT_NE(SsiErrorCodeName(C.Value), nullptr) << C.Name;
        EXPECT_STREQ(SsiErrorCodeName(C.Value), C.Name);
    }
    // The first two directly follow the named codes 0x41200021 and 0x41200100; the last has other
    // family bits.
    for (uint32_t Gap : {0x41200022u, 0x41200101u, 0x412000FFu, 0x41000000u})
        EXPECT_EQ(SsiErrorCodeName(Gap), nullptr) << std::hex << Gap;
    EXPECT_EQ(SsiRc::FileTruncated, 0x41200003u);
    EXPECT_EQ(static_cast<uint32_t>(SsiErrorCode::AccessDenied), SsiRc::AccessDenied);
    // Success is zero and so lies outside the family that the table is held to.
    EXPECT_EQ(static_cast<uint32_t>(SsiErrorCode::Success), 0u);
}

TEST(SsiErrorCode, ExceptionAndDefaultMessageNameTheMember)
{
    SsiException E(SsiErrorCode::AccessDenied);
    EXPECT_EQ(E.Message(), "AccessDenied");
    EXPECT_EQ(E.FailCode(), 0x41200013);
    EXPECT_EQ(E.Cause(), SsiErrorCode::AccessDenied);
    // A value without a name falls back to its decimal digits: 0x41200022 is 1092616226.
    EXPECT_EQ(SsiException(static_cast<SsiErrorCode>(0x41200022)).Message(), "1092616226");
    EXPECT_EQ(GeneralException(0x41200100).Message(),
              "Operation failed with code 0x41200100 (BackupBusy).");
}

} // namespace
