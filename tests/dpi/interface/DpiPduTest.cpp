// The provisioning PDU set: every operation's row with its identifier, transaction name, class,
// body length, lifetime and data rule; the answer's row; DpiNewPdu with its refusals and the
// trash PDU; the factory's rules with their log lines; and the request classes' bodies.
#include "Interface/DpiPdu.h"
#include "DpiTestData.h"
#include "Interface/CIfPduFactory.h"
#include "Qmf/CQmfTrashPdu.h"
#include "Qmf/QmfResultCodes.h"
#include "support/FactoryCases.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace {

using namespace DpiTest;

// Each pair has bodies of equal length, 4 bytes here and 64 below, so one class could be made an
// alias of the other without any length check noticing. These assertions stop the build if that
// happens.
static_assert(!std::is_same_v<CDpiPdu_ReqGet, CDpiPdu_ReqPut>, "a type per class");
static_assert(!std::is_same_v<CDpiPdu_ReqGetAlias, CDpiPdu_ReqDelAlias>, "a type per class");
using QmTest::Bytes;
using QmTest::CWire;
using QmTest::SameBytes;

// What one operation's entry in the set must say. The values are written out by hand, not taken
// from the set, so that a change there shows up as a difference.
struct Row
{
    // Written in decimal here, while the factory's cases use hexadecimal: 19 is 0x0013 there, 22
    // is 0x0016 and 29 is 0x001D.
    uint32_t ID;
    // The transaction name, which need not be unique: 19 and 92 are both "GetDevice", 76 and 108
    // both "GetGroup". Rows are therefore looked up by identifier.
    const char* Name;
    const char* Class;
    // The fixed body alone, without any data: 4 bytes for one number, 8 for two and 64 for a text.
    uint32_t BodyLen;
    // Added to the time at which a request is made to give its deadline, as
    // RequestBodiesInWireOrder checks: 100 and a lifetime of 5 give 105.
    uint32_t Lifetime;
    // NeedSegment for the puts and adds, whose records travel as data beside the body; None for
    // the rest, whose body says everything.
    IfPduData Data;
};

// The operations as the interface lists them, with the classes' bodies and deadlines.
const std::vector<Row>& Operations()
{
    // Built once and shared by reference. The class settles the other columns: gets have 4 bytes
    // and 20, puts and adds the same with data required, deletes and resets 4 bytes and 5, lookups
    // by text 64 bytes and 5, and pairs of numbers 8 bytes and 5. A new row that departs from this
    // deserves a second look.
    static const std::vector<Row> All = {
        {1, "GetAccount", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {2, "PutAccount", "CDpiPdu_ReqPut", 4, 20, IfPduData::NeedSegment},
        {3, "DelAccount", "CDpiPdu_ReqDel", 4, 5, IfPduData::None},
        {4, "AddAccount", "CDpiPdu_ReqAdd", 4, 20, IfPduData::NeedSegment},
        {5, "GetHix", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {6, "PutHix", "CDpiPdu_ReqPut", 4, 20, IfPduData::NeedSegment},
        {7, "DelHix", "CDpiPdu_ReqDel", 4, 5, IfPduData::None},
        {8, "AddHix", "CDpiPdu_ReqAdd", 4, 20, IfPduData::NeedSegment},
        {9, "GetHixList", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {15, "GetGroupListForAcct", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {17, "GetGroupKeyListForAcct", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {18, "GetHixKeyList", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {19, "GetDevice", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {20, "PutDevice", "CDpiPdu_ReqPut", 4, 20, IfPduData::NeedSegment},
        {21, "DelDevice", "CDpiPdu_ReqDel", 4, 5, IfPduData::None},
        {22, "AddDevice", "CDpiPdu_ReqAdd", 4, 20, IfPduData::NeedSegment},
        {25, "GetDeviceKeyList", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {26, "GetDeviceKeyListForAcct", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {27, "GetAccountList", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {28, "GetAccountKeyList", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {29, "GetAlias", "CDpiPdu_ReqGetAlias", 64, 5, IfPduData::None},
        {30, "PutAlias", "CDpiPdu_ReqPut", 4, 20, IfPduData::NeedSegment},
        {31, "DelAlias", "CDpiPdu_ReqDelAlias", 64, 5, IfPduData::None},
        {32, "AddAlias", "CDpiPdu_ReqAdd", 4, 20, IfPduData::NeedSegment},
        {33, "GetDeviceAliasList", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {34, "GetIsaAliasList", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {35, "GetAliasListForDevice", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {36, "GetAliasListForIsa", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {37, "GetScanGroup", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {38, "PutScanGroup", "CDpiPdu_ReqPut", 4, 20, IfPduData::NeedSegment},
        {39, "DelScanGroup", "CDpiPdu_ReqDel", 4, 5, IfPduData::None},
        {40, "AddScanGroup", "CDpiPdu_ReqAdd", 4, 20, IfPduData::NeedSegment},
        {41, "GetScanGroupList", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {42, "GetScanGroupKeyList", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {43, "GetServicePlan", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {44, "AddServicePlan", "CDpiPdu_ReqAdd", 4, 20, IfPduData::NeedSegment},
        {45, "PutServicePlan", "CDpiPdu_ReqPut", 4, 20, IfPduData::NeedSegment},
        {46, "DelServicePlan", "CDpiPdu_ReqDel", 4, 5, IfPduData::None},
        {47, "GetServicePlanList", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {48, "GetServicePlanListForRegion", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {49, "GetServicePlanKeyList", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {50, "GetServicePlanKeyListForRegion", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {51, "GetRegion", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {52, "AddRegion", "CDpiPdu_ReqAdd", 4, 20, IfPduData::NeedSegment},
        {53, "PutRegion", "CDpiPdu_ReqPut", 4, 20, IfPduData::NeedSegment},
        {54, "DelRegion", "CDpiPdu_ReqDel", 4, 5, IfPduData::None},
        {55, "GetRegionList", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {56, "GetRegionKeyList", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {57, "GetCanGroup", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {58, "PutCanGroup", "CDpiPdu_ReqPut", 4, 20, IfPduData::NeedSegment},
        {59, "DelCanGroup", "CDpiPdu_ReqDel", 4, 5, IfPduData::None},
        {60, "AddCanGroup", "CDpiPdu_ReqAdd", 4, 20, IfPduData::NeedSegment},
        {61, "GetCanGroupList", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {63, "GetCanGroupKeyList", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {65, "ResetDevice", "CDpiPdu_ReqReset", 4, 5, IfPduData::None},
        {66, "GetGroupAliasList", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {67, "GetAliasListForGroup", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {68, "AddEncKey", "CDpiPdu_ReqAdd", 4, 20, IfPduData::NeedSegment},
        {69, "PutEncKey", "CDpiPdu_ReqPut", 4, 20, IfPduData::NeedSegment},
        {70, "GetEncKey", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {71, "DelEncKey", "CDpiPdu_ReqDel", 4, 5, IfPduData::None},
        {72, "GetEncKeyList", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {73, "GetEncKeyKeyList", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {74, "AddGroup", "CDpiPdu_ReqAdd", 4, 20, IfPduData::NeedSegment},
        {75, "PutGroup", "CDpiPdu_ReqPut", 4, 20, IfPduData::NeedSegment},
        {76, "GetGroup", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {77, "DelGroup", "CDpiPdu_ReqDel", 4, 5, IfPduData::None},
        {78, "GetGroupList", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {79, "GetGroupKeyList", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {80, "AddDevEncryption", "CDpiPdu_ReqAdd", 4, 20, IfPduData::NeedSegment},
        {81, "PutDevEncryption", "CDpiPdu_ReqPut", 4, 20, IfPduData::NeedSegment},
        {82, "GetDevEncryption", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {83, "DelDevEncryption", "CDpiPdu_ReqDel", 4, 5, IfPduData::None},
        {86, "AddGroupList", "CDpiPdu_ReqAdd", 4, 20, IfPduData::NeedSegment},
        {87, "DelGroupList", "CDpiPdu_ReqDel2PK", 8, 5, IfPduData::None},
        {88, "GetGroupDeviceList", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {89, "GetDeviceGroupList", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {90, "GetDevices", "CDpiPdu_ReqGetDevices", 4, 20, IfPduData::None},
        {91, "GetDevcie", "CDpiPdu_ReqGetDeviceFromLName", 64, 5, IfPduData::None},
        {92, "GetDevice", "CDpiPdu_ReqGetDeviceFromSerial", 64, 5, IfPduData::None},
        {93, "ResetDeviceCursor", "CDpiPdu_ReqReset", 4, 5, IfPduData::None},
        {94, "GetNextDeviceList", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {95, "GetPrevDeviceList", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {96, "ResetDeviceForAcctCursor", "CDpiPdu_ReqReset1Val", 4, 5, IfPduData::None},
        {97, "GetNextDeviceForAcctList", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {98, "GetPrevDeviceForAcctList", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {102, "GetNumAccounts", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {103, "GetNumGroups", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {104, "GetNumGroupsForAcct", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {105, "GetNumDevices", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {106, "GetNumDevicesForAcct", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {107, "GetPublicCanGroupList", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {108, "GetGroup", "CDpiPdu_ReqGetGroupFromName", 64, 5, IfPduData::None},
        {109, "SwapDevices", "CDpiPdu_ReqDel2PK", 8, 5, IfPduData::None},
        {111, "AddMonitorDev", "CDpiPdu_ReqAdd", 4, 20, IfPduData::NeedSegment},
        {112, "PutMonitorDev", "CDpiPdu_ReqPut", 4, 20, IfPduData::NeedSegment},
        {113, "GetMonitorDev", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {114, "DelMonitorDev", "CDpiPdu_ReqDel", 4, 5, IfPduData::None},
        {115, "GetMonitorDevList", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {116, "GetMonitorDevKeyList", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {117, "AddStatusGroup", "CDpiPdu_ReqAdd", 4, 20, IfPduData::NeedSegment},
        {118, "PutStatusGroup", "CDpiPdu_ReqPut", 4, 20, IfPduData::NeedSegment},
        {119, "GetStatusGroup", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {120, "DelStatusGroup", "CDpiPdu_ReqDel", 4, 5, IfPduData::None},
        {121, "GetStatusGroupList", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {122, "GetStatusGroupKeyList", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {123, "AddGroupCustomRsps", "CDpiPdu_ReqAdd", 4, 20, IfPduData::NeedSegment},
        {124, "PutGroupCustomRsps", "CDpiPdu_ReqPut", 4, 20, IfPduData::NeedSegment},
        {125, "GetGroupCustomRsps", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {126, "DelGroupCustomRsps", "CDpiPdu_ReqDel", 4, 5, IfPduData::None},
        {127, "GetGroupCustomRspsList", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {128, "GetGroupCustomRspsKeyList", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {129, "AddAlarmRelayDev", "CDpiPdu_ReqAdd", 4, 20, IfPduData::NeedSegment},
        {130, "PutAlarmRelayDev", "CDpiPdu_ReqPut", 4, 20, IfPduData::NeedSegment},
        {131, "GetAlarmRelayDev", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {132, "DelAlarmRelayDev", "CDpiPdu_ReqDel", 4, 5, IfPduData::None},
        {133, "GetAlarmRelayDevList", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
        {134, "GetAlarmRelayDevKeyList", "CDpiPdu_ReqGet", 4, 20, IfPduData::None},
    };
    return All;
}

TEST(DpiPdus, EveryOperationUnderItsIdentifierWithItsClassAndTransactionName)
{
    const CIfPduSet& Set = DpiPdus();
    EXPECT_STREQ(Set.InterfaceP(), "dpi");
    // One more than the operations, for the general answer 0x4000. The loop below finds entries
    // that are missing or different; only this count finds an entry in the set that the table does
    // not list.
    EXPECT_EQ(size_t(Set.end() - Set.begin()), Operations().size() + 1);
    for (const Row& R : Operations()) {
        SCOPED_TRACE(R.ID);
        const IfPduInfo* InfoP = Set.ByID(R.ID);
        // An assertion and not an expectation, because the next lines read through the pointer. A
        // missing operation therefore ends the test at that row, and the trace names its
        // identifier.
        ASSERT_NE(InfoP, nullptr);
        EXPECT_STREQ(InfoP->NameP, R.Name);
        EXPECT_STREQ(InfoP->ClassP, R.Class);
        EXPECT_EQ(InfoP->Lifetime, R.Lifetime);
        EXPECT_EQ(InfoP->Data, R.Data);
        EXPECT_EQ(InfoP->From, IfPduFrom::Client);
        EXPECT_EQ(InfoP->Type(), CTriPdu::PduRequest);
        // Every operation is answered by the same general answer, so each entry has to accept its
        // identifier, 0x4000.
        EXPECT_TRUE(InfoP->Answers.Takes(0x4000));
        // Neither a trash PDU nor a pool is given, and no data either. Puts and adds are created
        // all the same: DpiNewPdu checks the identifier and the body length, while the rule that
        // data is required shows in the factory's cases.
        TQmfRef<CTriPdu> PduP = DpiNewPdu(R.ID, R.BodyLen, nullptr, nullptr);
        ASSERT_NE(PduP, nullptr);
        EXPECT_EQ(PduP->PduID(), R.ID);
        EXPECT_EQ(PduP->EncSize(), R.BodyLen);
        // The length has to match exactly; having at least enough bytes does not do. For GetDevice
        // a body of 4 is accepted and one of 8 gives null.
        EXPECT_EQ(DpiNewPdu(R.ID, R.BodyLen + 4, nullptr, nullptr), nullptr) << "another length";
    }
    // These are the gaps in the numbering between 1 and 134, and 135 just past its end. An
    // operation added under one of them has to leave this list and join Operations(). The number 0
    // is not listed, being the low byte of the answer's 0x4000.
    for (uint32_t Unused : {10, 11, 12, 13, 14, 16, 23, 24, 62, 64, 84, 85, 99, 100, 101, 110, 135})
        EXPECT_EQ(Set.ByLowByte(Unused), nullptr) << Unused;
}

TEST(DpiPdus, TheAnswerCarriesAResultOrCountAndTheDataOfARead)
{
    const IfPduInfo* InfoP = DpiPdus().ByID(0x4000);
    ASSERT_NE(InfoP, nullptr);
    EXPECT_EQ(DpiPdus().GeneralRspID(), 0x4000u);
    EXPECT_STREQ(InfoP->ClassP, "CDpiPdu_RspGeneral");
    EXPECT_STREQ(InfoP->NameP, "General");
    EXPECT_EQ(InfoP->Lifetime, 5u);
    // Segment allows data without requiring it: the factory's cases accept this answer both with
    // no data and with 280 bytes. A delete is answered by the value alone, a read by the value and
    // its rows.
    EXPECT_EQ(InfoP->Data, IfPduData::Segment);
    EXPECT_EQ(InfoP->Type(), CTriPdu::PduResponse);
    TQmfRef<CTriPdu> PduP = DpiNewPdu(0x4000, 4, nullptr, nullptr);
    // ClassP is only a string, so the object itself is asked for its type.
    ASSERT_NE(dynamic_cast<CDpiPdu_RspGeneral*>(PduP.Get()), nullptr);
    // Both 19 and 92 carry this name, so the order of the entries decides which one a lookup by
    // name returns. Putting 92 before 19 would break this.
    EXPECT_EQ(DpiPdus().ByName("GetDevice")->ID, 19u) << "the operation's own name comes first";
}

TEST(DpiNewPdu, RefusesWhatHasNoClassOrAnotherLengthAndGivesTheTrashWhenMemoryRunsOut)
{
    // Passed to every call below, so that a null result shows a refusal and not merely that there
    // was no trash PDU to return.
    TQmfRef<CTriPdu> TrashP(new CQmfTrashPdu);
    // 0x000A is 10, one of the unused identifiers. A refusal gives null even though a trash PDU is
    // at hand, so a caller can tell a PDU that may not exist from one that found no memory.
    EXPECT_EQ(DpiNewPdu(0x000A, 4, TrashP, nullptr), nullptr);
    EXPECT_EQ(DpiNewPdu(0x4000, 8, TrashP, nullptr), nullptr);
    // Identifier and length are right this time, and a pool limited to 8 bytes cannot hold the
    // object. The result is the very trash PDU passed in, not a new one.
    EXPECT_EQ(DpiNewPdu(0x4000, 4, TrashP, QmfCreateMallocPool(8, false, "tiny")), TrashP);
}

TEST(DpiPduFactory, RulesOfTheTableWithTheirLines)
{
    // The 0 does not limit this pool, unlike the 8 and 16 used elsewhere: the cases below get
    // their PDUs and a segment of 280 bytes from it.
    CIfPduFactory Factory(DpiPdus(), QmfCreateMallocPool(0, false, "factory test"));
    // Each case gives identifier, body length, data length, what the factory makes and the code it
    // logs. Four refusals have codes of their own: a wrong body length 4110000A, an unknown
    // identifier 41100008, data where none is allowed 4110000B, and data missing where it is
    // required 41100600. An accepted PDU logs nothing.
    QmTest::ExpectFactoryCases(Factory, {
                                            {0x4000, 4, 0, "4000 no-data", ""},
                                            {0x4000, 4, 280, "4000 segment 280", ""},
                                            {0x4000, 8, 0, "none", "4110000A"},
                                            {0x000A, 4, 0, "none", "41100008"},
                                            {0x8010, 4, 0, "none", "41100008"},
                                            {0x0013, 4, 0, "0013 no-data", ""},
                                            {0x0013, 4, 8, "none", "4110000B"},
                                            {0x0016, 4, 0, "none", "41100600"},
                                            {0x0016, 4, 280, "0016 segment 280", ""},
                                            {0x001D, 64, 0, "001d no-data", ""},
                                        });
    // With room for only 16 bytes, a PDU that is otherwise acceptable comes out as trash with
    // trash data. It shows identifier 0000 instead of 4000, and the failure is logged as 4100050E,
    // unlike the refusals above, which make nothing.
    CIfPduFactory Starved(DpiPdus(), QmfCreateMallocPool(16, false, "no room"));
    QmTest::ExpectFactoryCases(Starved,
                               {{0x4000, 4, 280, "0000 trash trash-data truncated", "4100050E"}});
}

TEST(DpiPdus, RequestBodiesInWireOrder)
{
    // The identifier is passed in because one class can serve several operations: this one is used
    // by both 87 and 109.
    CDpiPdu_ReqDel2PK Swap(109, 1u, 2u, D, 100);
    CDpiPdu_ReqGetAlias Alias(29, "team", 0, D, 100);
    CDpiPdu_ReqGet Get(19, 7u, D, 100);
    // No operation has identifier 10, so there is no entry to give a lifetime. The deadline
    // expected below is 0, not 100.
    CDpiPdu_ReqGet2PK Keys(10, 3u, 4u, D, 100);
    // An empty collection still counts as data: the request carries a segment that announces no
    // rows.
    CDpiPdu_ReqAdd Add(22, 0u, Segment(CltnWire(0, {})), D, 100);
    const struct
    {
        // Points at the objects above, which stay owned by the test and outlive this array.
        CTriPdu* PduP;
        // The deadline is 100, the last constructor argument, plus the lifetime of the
        // identifier's entry: 105 for 109 and 29, and 120 for 19 and 22.
        uint32_t ID, Deadline;
        Bytes Body;
    } Cases[] = {
        {&Swap, 109, 105, CWire().U32(1).U32(2)},
        {&Alias, 29, 105, CWire().Text("team", 64)},
        {&Get, 19, 120, CWire().U32(7)},
        {&Keys, 10, 0, CWire().U32(3).U32(4)}, // no deadline
        {&Add, 22, 120, CWire().U32(0)},
    };
    // The rows travel beside the body and not in it, so they are compared here, while the loop
    // compares only the 4 bytes of the add's body.
    EXPECT_TRUE(SameBytes(BytesOf(Add.OdaP()), CltnWire(0, {})));
    for (const auto& C : Cases) {
        EXPECT_EQ(C.PduP->PduID(), C.ID);
        EXPECT_EQ(C.PduP->Deadline(), C.Deadline);
        // The encoded bytes are read just below, so this has to run first, and a failure has to
        // stop the test.
        ASSERT_TRUE(C.PduP->Encode(nullptr, 0));
        // The whole encoded length is compared, so a body with extra bytes fails as well as one
        // with wrong ones. The alias must fill its 64 bytes with padding after "team".
        EXPECT_TRUE(
            SameBytes(Bytes(C.PduP->EncDataP(), C.PduP->EncDataP() + C.PduP->EncSize()), C.Body));
    }
}

} // namespace
