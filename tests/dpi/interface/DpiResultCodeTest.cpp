// The provisioning result codes: the interface's own family (8) and the database's refusals,
// the framework codes of the 0x410005xx block, as the interface lists them.
#include "Interface/DpiResultCodes.h"
#include "Qmf/QmfResultCodes.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Pairs a numeric code with the name its lookup must return. The values are written as plain
// numbers, so a changed constant or table entry shows up as a mismatch.
struct CodeCase
{
    uint32_t Value;
    const char* Name;
};

// Checks the family from three sides: the size of the table, the name of each code, and the first
// value past the end.
TEST(DpiErrorCode, TheInterfacesOwnCodes)
{
    const CodeCase Cases[] = {
        {0x41800000, "UnrecognizedPdu"},
        {0x41800001, "UnexpectedResponse"},
        {0x41800002, "InvalidReFLEXAddress"},
        {0x41800003, "TransactionNotSupported"},
    };
    // DpiErrorCodeEntries reports the table's length through the pointer. Comparing it with the
    // cases makes a code added to the table fail here until it gets a row too.
    size_t Count = 0;
    DpiErrorCodeEntries(&Count);
    EXPECT_EQ(Count, std::size(Cases));
    for (const CodeCase& C : Cases)
        EXPECT_STREQ(DpiErrorCodeName(C.Value), C.Name) << std::hex << C.Value;
    EXPECT_EQ(DpiRc::TransactionNotSupported, 0x41800003u);
    // The value right after TransactionNotSupported has no name, and the lookup reports that with
    // a null pointer, not with a placeholder text.
    EXPECT_EQ(DpiErrorCodeName(0x41800004), nullptr);
}

// These names come from QmfErrorCodeName, not from DpiErrorCodeName. No table length is compared
// here, so a code added to the framework is noticed only if it takes one of the gap values below.
TEST(DpiErrorCode, TheDatabasesRefusalsAreFrameworkCodes)
{
    // The numbering is not continuous: 0x41000519 is followed by 0x41000520, and 0x41000526 is
    // left out. Keep the literal values when adding rows; they can't be derived from the position.
    const CodeCase Cases[] = {
        {0x41000500, "RowNotFound"},
        {0x41000501, "TableFull"},
        {0x41000502, "RowStale"},
        {0x41000503, "RowExists"},
        {0x41000504, "IndexChange"},
        {0x41000505, "WrongAccount"},
        {0x41000506, "RelAccountDne"},
        {0x41000507, "RelHixDne"},
        {0x41000508, "DepDeviceExists"},
        {0x41000509, "DepGroupExists"},
        {0x4100050A, "RelDeviceDne"},
        {0x4100050B, "DepAliasExists"},
        {0x4100050C, "DevNotInStandBy"},
        {0x4100050D, "DevFMsgsNotComplete"},
        {0x4100050E, "MemAllocFail"},
        {0x4100050F, "DevRMsgsNotComplete"},
        {0x41000510, "DevFRspNotComplete"},
        {0x41000511, "DevNotSetToDelete"},
        {0x41000512, "ValueTooLong"},
        {0x41000513, "RelGroupDne"},
        {0x41000514, "DevHasAddr"},
        {0x41000515, "GroupHasAddr"},
        {0x41000516, "RelScanGroupDne"},
        {0x41000517, "RelCanGroupDne"},
        {0x41000518, "DepServicePlanExists"},
        {0x41000519, "RelServicePlanDne"},
        {0x41000520, "DuplicateRegionFound"},
        {0x41000521, "InvalidRegionFound"},
        {0x41000522, "ZeroRegionIdNotAllowed"},
        {0x41000523, "ZeroSvcPlanIdNotAllowed"},
        {0x41000524, "ZeroCanGroupIdNotAllowed"},
        {0x41000525, "PrimaryAliasExists"},
        {0x41000527, "DepKeyDne"},
        {0x41000528, "DepGroupDne"},
        {0x41000529, "DepDevKeyFull"},
        {0x4100052A, "DevKeyActiveProg"},
    };
    for (const CodeCase& C : Cases)
        EXPECT_STREQ(QmfErrorCodeName(C.Value), C.Name) << std::hex << C.Value;
    // A lookup by value can give back only one name, and the table above expects DepGroupExists
    // for 0x41000509.
    EXPECT_EQ(QmfRc::DependentGroupExists, QmfRc::DepGroupExists) << "one code, two names";
    // One value after 0x41000519, the single hole before 0x41000527, and the value after the last
    // code: each must give null.
    for (uint32_t Gap : {0x4100051Au, 0x41000526u, 0x4100052Bu})
        EXPECT_EQ(QmfErrorCodeName(Gap), nullptr) << std::hex << Gap;
}

} // namespace
