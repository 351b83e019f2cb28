// The generic table and factory of an interface, over a small test interface: lookups, classes
// chosen by the low byte, body lengths, two-record bodies, the out-of-line data rules, sinks,
// exhausted memory and a receive policy that refuses unknown identifiers.
#include "Interface/CIfPduFactory.h"
#include "Qmf/CQmfProcBufOda.h"
#include "Qmf/CQmfSegOda.h"
#include "Qmf/QmfResultCodes.h"
#include "TestInterfacePdu.h"
#include "support/CRecordingTriLog.h"
#include "support/FactoryCases.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using CRecordingLog = QmTest::CRecordingTriLog;

// Exercises the table of an interface and the factory built on it. The table finds a row by exact
// identifier, name or low byte, and makes the PDU of that row; the factory adds the rules for
// out-of-line data and decides what to return when a PDU is unknown, malformed or does not fit in
// memory. Its answer is a typed PDU, a sink, the trash PDU or none. The policy tests replace the
// reporting with functions that append to the shared Reports vector, which is cleared before each
// run of the factory that is checked against it.
TEST(CIfPduSet, RowsByLowByteIdentifierAndName)
{
    const CIfPduSet& Set = TstPdus();
    EXPECT_STREQ(Set.InterfaceP(), "tst");
    EXPECT_EQ(Set.GeneralRspID(), 0x4080u);
    // The low byte of 0x4003 is 0x03, so this finds the row of 0x0003. The low byte 0x04 below has
    // no row.
    ASSERT_NE(Set.ByLowByte(0x4003), nullptr);
    EXPECT_EQ(Set.ByLowByte(0x4003)->ID, 0x0003u);
    EXPECT_EQ(Set.ByID(0x4003), nullptr) << "only the exact identifier";
    EXPECT_EQ(Set.ByLowByte(0x0004), nullptr);
    ASSERT_NE(Set.ByName("hello"), nullptr);
    EXPECT_EQ(Set.ByName("hello")->ID, 0x0003u);
    // A leading part of a name is not enough to find its row.
    EXPECT_EQ(Set.ByName("Hell"), nullptr);
    EXPECT_STREQ(Set.ByID(0x8040)->ClassP, "CTstPdu_Evt_Tick");
    EXPECT_EQ(Set.ByID(0x8040)->Type(), CTriPdu::PduEvent);
    EXPECT_EQ(Set.ByID(0x0003)->Lifetime, 5u);
    // Answers belong to the single row: 0x4081 is accepted as an answer to 0x0002 but not to
    // 0x0001.
    EXPECT_TRUE(Set.ByID(0x0002)->Answers.Takes(0x4081));
    EXPECT_FALSE(Set.ByID(0x0001)->Answers.Takes(0x4081));
    // Holds the hexadecimal text for an identifier without a row; "0x0030" and its terminator need
    // 7 of the 8 bytes.
    char Buf[8];
    EXPECT_STREQ(Set.NameOf(0x0001, Buf, sizeof Buf), "Ping");
    EXPECT_STREQ(Set.NameOf(0x0030, Buf, sizeof Buf), "0x0030");
}

TEST(CIfPduSet, NewPduMakesTheClassOfTheLowByte)
{
    struct Case
    {
        uint32_t PduID;
        uint32_t PduLen;
        uint32_t Result;
        uint32_t ClassID;
    };
    // 0x8001 gives the PDU of row 0x0001, and that PDU carries 0x0001 rather than the identifier
    // asked for. Lengths must match exactly: 63 instead of 64 is refused, and so is 8 where the
    // body has 6 bytes.
    const Case Cases[] = {
        {0x0001, 4, 0, 0x0001},          {0x8001, 4, 0, 0x0001},
        {0x0003, 64, 0, 0x0003},         {0x0003, 63, TriRc::BadPduLength, 0},
        {0x0005, 6, 0, 0x0005},          {0x0005, 8, TriRc::BadPduLength, 0},
        {0x0010, 4, TriRc::BadPduId, 0}, // a sink row has no class
        {0x0030, 4, TriRc::BadPduId, 0},
    };
    for (const Case& C : Cases) {
        TQmfRef<CTriPdu> PduP;
        EXPECT_EQ(TstPdus().NewPdu(C.PduID, C.PduLen, nullptr, &PduP), C.Result)
            << std::hex << C.PduID;
        if (C.Result == 0)
            EXPECT_EQ(PduP->PduID(), C.ClassID);
        else
            EXPECT_EQ(PduP, nullptr);
    }
    // Identifier and length are valid here, so the failure comes from the pool alone: 8 bytes
    // cannot hold the PDU object.
    TQmfRef<CTriPdu> PduP;
    EXPECT_EQ(TstPdus().NewPdu(0x0001, 4, QmfCreateMallocPool(8, false, "tiny"), &PduP),
              QmfRc::MemAllocFail);
}

TEST(CIfPduFactory, RulesOfTheTableAndSinks)
{
    CIfPduFactory Factory(TstPdus(), QmfCreateMallocPool(0, false, "factory test"));
    // The columns are identifier, body length, out-of-line data length, the PDU expected and the
    // code logged. Row 0x0001 takes no data, so 3 bytes give 4110000B; 0x0002 works with or
    // without data; 0x4081 and 0x8040 require it, so 0 gives 41100600. A wrong body length gives
    // 4110000A. Unknown identifiers still yield a sink that keeps the received identifier, and
    // their data goes to the trash.
    QmTest::ExpectFactoryCases(
        Factory, {
                     {0x0001, 4, 0, "0001 no-data", ""},
                     {0x0001, 4, 3, "none", "4110000B"},
                     {0x0002, 4, 20, "0002 procbuf 20", ""},
                     {0x0002, 4, 0, "0002 no-data", ""},
                     {0x0003, 64, 7, "0003 segment 7", ""},
                     {0x4081, 4, 0, "none", "41100600"},
                     {0x4081, 4, 9, "4081 procbuf 9", ""},
                     {0x8040, 8, 0, "none", "41100600"},
                     {0x8040, 8, 12, "8040 segment 12", ""},
                     {0x0003, 8, 0, "none", "4110000A"},
                     {0x0030, 99, 0, "0030 unrecognized no-data", "41100008"},
                     {0x8030, 0, 5, "8030 unrecognized trash-data truncated", "41100008"},
                     {0x4010, 4, 0, "4010 unrecognized no-data", "41100008"},
                 });
    // The sink row's sink is of its own class, so dispatch can tell it.
    EXPECT_NE(dynamic_cast<TIfSinkPdu<0x10>*>(Factory.NewPdu(0x4010, 4, 0, nullptr).Get()),
              nullptr);
}

TEST(CIfPduFactory, ExhaustedMemoryReadsIntoTheTrash)
{
    CRecordingLog Log;
    CIfPduFactory Factory(TstPdus(), QmfCreateMallocPool(16, false, "no room"));
    // With no memory for the PDU the factory returns the trash PDU instead of none, so the caller
    // still has something to read the incoming bytes into. The log prints the identifier in
    // decimal: 16513 is 0x4081.
    EXPECT_EQ(QmTest::DescribePdu(Factory.NewPdu(0x4081, 4, 300, &Log), Factory),
              "0000 trash trash-data truncated");
    EXPECT_EQ(QmTest::DescribePdu(Factory.NewPdu(0x0030, 4, 0, &Log), Factory),
              "0000 trash no-data");
    ASSERT_EQ(Log.Lines.size(), 3u);
    EXPECT_EQ(Log.Lines[0],
              "e <- Error 4100050E allocating PDU (PduID=16513, PduLen=4, OdaLen=300)");
}

TEST(CIfPduSet, TwoRecordBodyKeepsBothInWireOrder)
{
    // Values are encoded high byte first and without padding: 0x01020304 becomes 1 2 3 4 and
    // 0x0506 follows directly as 5 6, 6 bytes in all.
    CTstPdu_Req_Pair Pair(0x01020304u, uint16_t(0x0506), DummyArg{}, 0);
    ASSERT_TRUE(Pair.Encode(nullptr, 0));
    EXPECT_EQ(Pair.EncSize(), 6u);
    const uint8_t Wire[] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(std::memcmp(Pair.EncDataP(), Wire, sizeof Wire), 0);
    // The receiving side is sized first, then filled, then decoded; the values are read after
    // Decode has succeeded.
    CTstPdu_Req_Pair Received(6);
    std::memcpy(Received.EncDataP(), Wire, sizeof Wire);
    ASSERT_TRUE(Received.Decode(nullptr, 0));
    uint32_t First = 0;
    uint16_t Second = 0;
    Received.Value1(&First);
    Received.Value2(&Second);
    EXPECT_EQ(First, 0x01020304u);
    EXPECT_EQ(Second, 0x0506);
}

// What the policies below were told, as "<code> <id> <log given>", with "data " in front of
// what the data's report was told.
std::vector<std::string> Reports;

// A policy takes plain functions, which can hold no state of a test, so the result goes into the
// global vector. The lengths are left out; a refusal of 0x0030 with a log reads "41100008 0030
// log".
void RecordReport(CTriLogBase* LogP, uint32_t Code, uint32_t PduID, uint32_t, uint32_t)
{
    char Line[40];
    std::snprintf(Line, sizeof Line, "%08X %04x %s", Code, PduID, LogP ? "log" : "-");
    Reports.push_back(Line);
}

void RecordDataReport(CTriLogBase* LogP, uint32_t Code, uint32_t PduID, uint32_t PduLen,
                      uint32_t OdaLen)
{
    // Relies on RecordReport adding exactly one entry, which is then the last and gets the prefix.
    RecordReport(LogP, Code, PduID, PduLen, OdaLen);
    Reports.back() = "data " + Reports.back();
}

TEST(CIfPduFactory, PolicyRefusingUnknownIdentifiersReportsEveryRefusalItsWay)
{
    // The policy names no separate data report, so refusals over data also go to RecordReport, as
    // 4110000B and 41100600 below show.
    static const CIfPduSet Refusing("tst", TstRows, CTstPdu_Rsp_General::ID,
                                    IfReceivePolicy{IfUnknownPdu::Refuse, &RecordReport});
    CIfPduFactory Factory(Refusing, QmfCreateMallocPool(0, false, "factory test"));
    CRecordingLog Log;
    Reports.clear();
    const struct
    {
        uint32_t PduID, PduLen, OdaLen;
        const char* Outcome;
    } Cases[] = {
        {0x0030, 4, 0, "none"},                                   // no row: refused
        {0x8030, 0, 5, "none"},                                   // nor its data taken
        {0x4010, 4, 3, "4010 unrecognized trash-data truncated"}, // a sink row stays a sink
        {0x0001, 4, 0, "0001 no-data"},
        {0x0001, 5, 0, "none"},
        {0x0001, 4, 2, "none"},
        {0x8040, 8, 0, "none"},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(QmTest::DescribePdu(Factory.NewPdu(C.PduID, C.PduLen, C.OdaLen, &Log), Factory),
                  C.Outcome)
            << std::hex << C.PduID;
    // Six reports for seven cases, in the order of the cases: the valid 0x0001 without data
    // reports nothing.
    EXPECT_EQ(Reports, (std::vector<std::string>{"41100008 0030 log", "41100008 8030 log",
                                                 "41100008 4010 log", "4110000A 0001 log",
                                                 "4110000B 0001 log", "41100600 8040 log"}));
    EXPECT_TRUE(Log.Lines.empty()) << "the policy alone writes";

    // Refusing unknown identifiers does not change the answer to a lack of memory: a known PDU
    // still becomes the trash PDU, not none. The null log reaches the report and shows as "-".
    CIfPduFactory Starved(Refusing, QmfCreateMallocPool(16, false, "no room"));
    Reports.clear();
    EXPECT_EQ(QmTest::DescribePdu(Starved.NewPdu(0x0001, 4, 0, nullptr), Starved),
              "0000 trash no-data");
    EXPECT_EQ(Reports, std::vector<std::string>{"4100050E 0001 -"});
}

TEST(CIfPduFactory, PolicyTrashingUnknownIdentifiersWithADataReportOfItsOwn)
{
    static const CIfPduSet Trashing(
        "tst", TstRows, CTstPdu_Rsp_General::ID,
        IfReceivePolicy{IfUnknownPdu::Trash, &RecordReport, &RecordDataReport});
    CIfPduFactory Factory(Trashing, QmfCreateMallocPool(0, false, "factory test"));
    Reports.clear();
    // Unlike the refusing policy, an unknown identifier gives the trash PDU here. 0x8030 brings
    // data as well but causes a single report, the one about its identifier.
    const struct
    {
        uint32_t PduID, PduLen, OdaLen;
        const char* Outcome;
    } Cases[] = {
        {0x0030, 4, 0, "0000 trash no-data"},              // no row: read and dropped
        {0x8030, 9, 5, "0000 trash trash-data truncated"}, // with its data
        {0x4010, 4, 0, "4010 unrecognized no-data"},       // a sink row stays a sink
        {0x0001, 5, 0, "none"},                            // the PDU's refusals
        {0x0001, 4, 2, "none"},                            // and its data's, apart
        {0x8040, 8, 0, "none"},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(
            QmTest::DescribePdu(Factory.NewPdu(C.PduID, C.PduLen, C.OdaLen, nullptr), Factory),
            C.Outcome)
            << std::hex << C.PduID;
    EXPECT_EQ(Reports, (std::vector<std::string>{"41100008 0030 -", "41100008 8030 -",
                                                 "41100008 4010 -", "4110000A 0001 -",
                                                 "data 4110000B 0001 -", "data 41100600 8040 -"}));

    // Room for the PDU and the segment object, not for the segment's data.
    CIfPduFactory Starved(
        Trashing, QmfCreateMallocPool(uint32_t(sizeof(CTstPdu_Req_Hello) + sizeof(CQmfSegOda) + 64),
                                      false, "PDU only"));
    Reports.clear();
    // The 4096 bytes exceed what the pool has left, but the PDU itself fits. It keeps its class
    // and identifier, its data alone goes to the trash, and the data report is told.
    EXPECT_EQ(QmTest::DescribePdu(Starved.NewPdu(0x0003, 64, 4096, nullptr), Starved),
              "0003 trash-data truncated");
    EXPECT_EQ(Reports, std::vector<std::string>{"data 4100050E 0003 -"});
}

} // namespace
