// Making incoming system status PDUs: class selection, body lengths, the out-of-line data rules,
// unknown identifiers and exhausted memory.
#include "Interface/CSsiPduFactory.h"
#include "Interface/SsiPdu.h"
#include "Qmf/CQmfProcBufOda.h"
#include "Qmf/CQmfSegOda.h"
#include "Qmf/QmfResultCodes.h"
#include "support/CRecordingTriLog.h"
#include "support/FactoryCases.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using CRecordingLog = QmTest::CRecordingTriLog;
using QmTest::DescribePdu;

TEST(SsiNewPdu, SelectsTheClassByTheLowByte)
{
    struct Case
    {
        uint32_t PduID;
        uint32_t PduLen;
        uint32_t ClassID;
    };
    // The identifiers with other type bits show that only the low byte counts: 0x0082 makes the
    // class 0x4082, 0x0042 makes 0x8042 and 0x4026 makes 0x0026. The PDU then reports the
    // identifier of its class, not the one passed in.
    for (const Case& C :
         {Case{0x0000, 64, 0x0000}, Case{0x0008, 12, 0x0008}, Case{0x0015, 128, 0x0015},
          Case{0x0011, 1028, 0x0011}, Case{0x4082, 4, 0x4082}, Case{0x0082, 4, 0x4082},
          Case{0x4086, 4, 0x4086}, Case{0x8040, 68, 0x8040}, Case{0x8041, 8, 0x8041},
          Case{0x0042, 4, 0x8042}, Case{0x4026, 4, 0x0026}}) {
        TQmfRef<CTriPdu> PduP;
        // A null pool is allowed; the PDU is made without one.
        ASSERT_EQ(SsiNewPdu(C.PduID, C.PduLen, nullptr, &PduP), 0u) << std::hex << C.PduID;
        EXPECT_EQ(PduP->PduID(), C.ClassID) << std::hex << C.PduID;
        EXPECT_EQ(PduP->EncSize(), C.PduLen) << std::hex << C.PduID;
        EXPECT_FALSE(PduP->BadSize());
    }
}

TEST(SsiNewPdu, RefusesUnknownIdentifiersWrongLengthsAndExhaustedPools)
{
    struct Case
    {
        uint32_t PduID;
        uint32_t PduLen;
        uint32_t Result;
    };
    // Unassigned low bytes give BadPduId. Assigned ones with a body that is too short, too long or
    // empty give BadPduLength, since each class listed here takes one exact length: 0x0000 wants
    // 64 bytes, so 60 is refused.
    const Case Cases[] = {
        {0x0010, 4, TriRc::BadPduId},        {0x0030, 4, TriRc::BadPduId},
        {0x0043, 4, TriRc::BadPduId},        {0x4081, 4, TriRc::BadPduId},
        {0x4085, 4, TriRc::BadPduId},        {0x4088, 4, TriRc::BadPduId},
        {0x80FF, 4, TriRc::BadPduId},        {0x4082, 8, TriRc::BadPduLength},
        {0x4082, 0, TriRc::BadPduLength},    {0x0000, 60, TriRc::BadPduLength},
        {0x0008, 8, TriRc::BadPduLength},    {0x4086, 0xFFFF, TriRc::BadPduLength},
        {0x0012, 1024, TriRc::BadPduLength},
    };
    for (const Case& C : Cases) {
        // The reference starts out holding a PDU, so the null check proves that a failed call does
        // not leave the old one behind.
        TQmfRef<CTriPdu> PduP(new CSsiPdu_Rsp_General(0, DummyArg{}, 0));
        EXPECT_EQ(SsiNewPdu(C.PduID, C.PduLen, nullptr, &PduP), C.Result) << std::hex << C.PduID;
        EXPECT_EQ(PduP, nullptr);
    }
    TQmfRef<CQmfPool> TinyP = QmfCreateMallocPool(16, false, "tiny");
    TQmfRef<CTriPdu> PduP;
    // Identifier and length are both valid here, which leaves the 16-byte pool as the only reason
    // to fail.
    EXPECT_EQ(SsiNewPdu(0x4082, 4, TinyP, &PduP), QmfRc::MemAllocFail);
    EXPECT_EQ(PduP, nullptr);
}

TEST(CSsiPduFactory, OutOfLineDataRules)
{
    CSsiPduFactory Factory(QmfCreateMallocPool(0, false, "factory test"));
    // Each row gives identifier, body length, data length, the PDU expected and the error logged.
    // Missing data gives 41100600 where it is required, and unwanted data gives 4110000B; both
    // yield no PDU. 0x4082 and 0x000B work with and without data. An unknown identifier logs
    // 41100008 but still yields a PDU, and any data it brings goes to the trash, whereas a known
    // one with a wrong length yields none.
    QmTest::ExpectFactoryCases(
        Factory, {
                     {0x4082, 4, 0, "4082 no-data", ""},
                     {0x4082, 4, 10, "4082 segment 10", ""},
                     {0x4080, 4, 6, "4080 segment 6", ""},
                     {0x4080, 4, 0, "none", "41100600"},
                     {0x8042, 4, 60, "8042 segment 60", ""},
                     {0x8042, 4, 0, "none", "41100600"},
                     {0x4083, 4, 100, "4083 procbuf 100", ""},
                     {0x4083, 4, 0, "none", "41100600"},
                     {0x4084, 4, 8, "none", "4110000B"},
                     {0x4086, 4, 1, "none", "4110000B"},
                     {0x4087, 4, 4, "none", "4110000B"},
                     {0x4089, 4, 4, "none", "4110000B"},
                     {0x8040, 68, 4, "none", "4110000B"},
                     {0x8041, 8, 4, "none", "4110000B"},
                     {0x8040, 68, 0, "8040 no-data", ""},
                     {0x000B, 4, 16, "000b segment 16", ""},
                     {0x000B, 4, 0, "000b no-data", ""},
                     {0x000D, 4, 5, "000d segment 5", ""},
                     {0x0001, 4, 20, "0001 procbuf 20", ""},
                     {0x0000, 64, 3, "none", "4110000B"},
                     {0x4082, 8, 0, "none", "4110000A"},
                     {0x0030, 9, 0, "0030 unrecognized no-data", "41100008"},
                     {0x8077, 0, 0, "8077 unrecognized no-data", "41100008"},
                     {0x0043, 4, 12, "0043 unrecognized trash-data truncated", "41100008"},
                 });
}

TEST(CSsiPduFactory, UnrecognizedPduKeepsItsIdentifierAndTakesAnyBody)
{
    CSsiPduFactory Factory(nullptr);
    // The 500 bytes are more than the PDU's area holds, so it is marked truncated and its encoded
    // size stops at AreaSize.
    TQmfRef<CTriPdu> PduP = Factory.NewPdu(0x0030, 500, 0, nullptr);
    ASSERT_NE(PduP, nullptr);
    EXPECT_EQ(PduP->PduID(), 0x0030u);
    EXPECT_EQ(PduP->PduType(), CTriPdu::PduRequest);
    EXPECT_TRUE(PduP->PduTrunc()) << "the body beyond its area is dropped";
    EXPECT_EQ(PduP->EncSize(), CSsiPdu_Unrecognized::AreaSize);
    EXPECT_TRUE(PduP->Decode(nullptr, 0));
    // The type comes from the top bits even for an unknown identifier: 0x0030 is a request, 0x8030
    // an event. The client needs this to answer the one and drop the other.
    EXPECT_EQ(Factory.NewPdu(0x8030, 0, 0, nullptr)->PduType(), CTriPdu::PduEvent);
}

TEST(CSsiPduFactory, ExhaustedMemoryReadsIntoTheTrash)
{
    {
        CRecordingLog Log;
        CSsiPduFactory Factory(QmfCreateMallocPool(16, false, "no room"));
        TQmfRef<CTriPdu> PduP = Factory.NewPdu(0x4083, 4, 300, &Log);
        EXPECT_EQ(DescribePdu(PduP, Factory), "0000 trash trash-data truncated");
        PduP = Factory.NewPdu(0x4082, 4, 0, &Log);
        EXPECT_EQ(DescribePdu(PduP, Factory), "0000 trash no-data");
        PduP = Factory.NewPdu(0x0030, 4, 0, &Log);
        EXPECT_EQ(DescribePdu(PduP, Factory), "0000 trash no-data") << "unrecognized, no room";
        // Three calls leave four lines: the last call first reports the unknown identifier and
        // then, on its own line, that the unrecognized PDU found no room either.
        ASSERT_EQ(Log.Lines.size(), 4u);
        EXPECT_EQ(Log.Lines[0],
                  "e <- Error 4100050E allocating PDU (PduID=16515, PduLen=4, OdaLen=300)");
        EXPECT_EQ(Log.Lines[2],
                  "e <- Error 41100008 allocating PDU (PduID=48, PduLen=4, OdaLen=0)");
        EXPECT_EQ(Log.Lines[3],
                  "e <- Error 4100050E allocating PDU (PduID=48, PduLen=4, OdaLen=0)");
    }
    {
        // Room for the PDU and the segment object, not for the segment's data.
        CRecordingLog Log;
        CSsiPduFactory Factory(QmfCreateMallocPool(
            uint32_t(sizeof(CSsiPdu_Rsp_General) + sizeof(CQmfSegOda) + 64), false, "PDU only"));
        TQmfRef<CTriPdu> PduP = Factory.NewPdu(0x4082, 4, 4096, &Log);
        // With room for the PDU itself, it keeps its identifier 0x4082 and only the data goes to
        // the trash. A request made this way can still be answered with an error under its own
        // number.
        EXPECT_EQ(DescribePdu(PduP, Factory), "4082 trash-data truncated");
        // Comparing the whole list shows that the failure is reported once, with the full data
        // length of 4096.
        EXPECT_EQ(Log.Lines, std::vector<std::string>{
                                 "e <- Error 4100050E allocating PDU (PduID=16514, PduLen=4, "
                                 "OdaLen=4096)"});
    }
}

} // namespace
