// The status display PDU set on the wire: identifier, deadline and exact body of every class,
// the receive forms decoding what was sent, and the factory's rules: classes by the low byte,
// data taken by every class, identifiers without a class read into the trash.
#include "Interface/SdiPdu.h"
#include "Qmf/CQmfSegOda.h"
#include "Qmf/QmfResultCodes.h"
#include "support/FactoryCases.h"
#include "support/PduTestData.h"
#include "support/WireBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using QmTest::Bytes;
using QmTest::CWire;
using QmTest::SameBytes;

constexpr DummyArg Dummy{};
// A fixed clock makes the deadlines exact: 1005 in the table is Now + 5. PageUpdate and FileUpdate
// carry 0 instead.
constexpr uint32_t Now = 1000;

// Make and Deadline serve the sending test only; the receiving test starts from PduID and Body, so
// the same bytes check both directions.
struct SentCase
{
    const char* Name;
    std::function<TQmfRef<CTriPdu>()> Make;
    uint16_t PduID;
    uint32_t Deadline;
    Bytes Body;
};

std::vector<SentCase> SentCases()
{
    // The two body shapes that most rows share: a name as a text field of 63 with a closing zero
    // byte, and a single u32. ObjNum alone has two numbers and writes its body out.
    auto Name = [](const std::string& S) { return CWire().Text(S, 63).U8(0); };
    auto Value = [](uint32_t V) { return CWire().U32(V); };
    // clang-format off
    return {
        {"PageSubscribe", [] { return new CSdiPdu_ReqPageSubscribe("Status", 0, Dummy, Now); }, 0x00, 1005, Name("Status")},
        {"PageUnsubscribe", [] { return new CSdiPdu_ReqPageUnsubscribe(0x80000001, Dummy, Now); }, 0x01, 1005, Value(0x80000001)},
        {"PageClose", [] { return new CSdiPdu_ReqPageClose(12, Dummy, Now); }, 0x02, 1005, Value(12)},
        {"PageUpdate", [] { return new CSdiPdu_ReqPageUpdate(3, Dummy, Now); }, 0x8003, 0, Value(3)},
        {"FileSubscribe", [] { return new CSdiPdu_ReqFileSubscribe("Events", 0, Dummy, Now); }, 0x04, 1005, Name("Events")},
        {"FileUnsubscribe", [] { return new CSdiPdu_ReqFileUnsubscribe(4, Dummy, Now); }, 0x05, 1005, Value(4)},
        {"FileUpdate", [] { return new CSdiPdu_ReqFileUpdate(9, Dummy, Now); }, 0x8006, 0, Value(9)},
        {"FileClose", [] { return new CSdiPdu_ReqFileClose(4, Dummy, Now); }, 0x07, 1005, Value(4)},
        {"UseUdp", [] { return new CSdiPdu_ReqUseUdp(1, Dummy, Now); }, 0x08, 1005, Value(1)},
        {"PageDir", [] { return new CSdiPdu_ReqPageDir(0, Dummy, Now); }, 0x09, 1005, Value(0)},
        {"FileDir", [] { return new CSdiPdu_ReqFileDir(0, Dummy, Now); }, 0x0A, 1005, Value(0)},
        {"General", [] { return new CSdiPdu_RspGeneral(0x41A00013, Dummy, Now); }, 0x400B, 1005, Value(0x41A00013)},
        {"ObjNum", [] { return new CSdiPdu_RspObjNum(0xAABBCCDD, 17, Dummy, Now); }, 0x400C, 1005, CWire().U32(0xAABBCCDD).U32(17)},
    };
    // clang-format on
}

TEST(SdiPdu, EveryClassSendsItsIdentifierDeadlineAndBody)
{
    for (const SentCase& C : SentCases()) {
        TQmfRef<CTriPdu> PduP = C.Make();
        // The PDU is turned into wire bytes and parsed again, so the checks see what a peer would
        // receive and not the members of the object.
        const auto Frame = QmTest::ParseFrame(QmTest::PduWireBytes(*PduP));
        ASSERT_TRUE(Frame) << C.Name;
        EXPECT_EQ(Frame->Head.PduID, C.PduID) << C.Name;
        // The top two bits of the identifier must also be the top two bits of PduInfo: 2 for
        // 0x8003, 1 for 0x400B and 0 for 0x0002.
        EXPECT_EQ(Frame->Head.PduInfo >> 6, C.PduID >> 14) << C.Name;
        EXPECT_EQ(Frame->Head.Deadline, C.Deadline) << C.Name;
        EXPECT_TRUE(SameBytes(Frame->Body, C.Body)) << C.Name;
        EXPECT_STREQ(SdiPdus().ByID(C.PduID)->NameP, C.Name);
    }
}

TEST(SdiPdu, ReceiveFormsDecodeWhatWasSent)
{
    for (const SentCase& C : SentCases()) {
        TQmfRef<CTriPdu> RxP;
        ASSERT_EQ(SdiNewPdu(C.PduID, uint32_t(C.Body.size()), nullptr, &RxP), 0u) << C.Name;
        // The copy below writes Body.size() bytes into the PDU's buffer, so a buffer of another
        // size has to stop the test first.
        ASSERT_EQ(RxP->EncSize(), C.Body.size()) << C.Name;
        std::memcpy(RxP->EncDataP(), C.Body.data(), C.Body.size());
        ASSERT_TRUE(RxP->Decode(nullptr, 0)) << C.Name;
        // Encoding after decoding must bring back the same bytes, so a field read at the wrong
        // place or width, or written differently, shows in the comparison.
        ASSERT_TRUE(RxP->Encode(nullptr, 0)) << C.Name;
        EXPECT_TRUE(SameBytes(Bytes(RxP->EncDataP(), RxP->EncDataP() + C.Body.size()), C.Body))
            << C.Name;
    }
    TQmfRef<CTriPdu> RxP;
    // The low byte 0x0D is one past the last class, 0x0C. In the next check the class is known,
    // but its two numbers need 8 bytes, so a length of 4 is refused with a code of its own.
    EXPECT_EQ(SdiNewPdu(0x000D, 4, nullptr, &RxP), TriRc::BadPduId);
    EXPECT_EQ(SdiNewPdu(0x400C, 4, nullptr, &RxP), TriRc::BadPduLength);
    EXPECT_EQ(RxP, nullptr);
}

TEST(SdiPduFactory, ClassesByLowByteDataIntoSegmentsAndUnknownIdentifiersIntoTheTrash)
{
    CIfPduFactory Factory(SdiPdus(), QmfCreateMallocPool(0, false, "factory test"));
    // Each row gives identifier, PDU length, data length, the PDU described and the error. Only
    // the low byte picks the class, and the PDU takes the identifier of that class: 0x0003 becomes
    // 8003 and 0x000B becomes 400b. The low bytes 0x0D and 0xFF have no class, so they go to the
    // trash without an error, whatever their length. A known class with a wrong length gives no
    // PDU and the error 4110000A.
    QmTest::ExpectFactoryCases(Factory, {
                                            {0x0003, 4, 0, "8003 no-data", ""},
                                            {0x8003, 4, 60, "8003 segment 60", ""},
                                            {0x8006, 4, 28, "8006 segment 28", ""},
                                            {0x400B, 4, 10, "400b segment 10", ""},
                                            {0x000B, 4, 0, "400b no-data", ""},
                                            {0x400C, 8, 3, "400c segment 3", ""},
                                            {0x0002, 4, 1, "0002 segment 1", ""},
                                            {0x000D, 4, 0, "0000 trash no-data", ""},
                                            {0x80FF, 99, 7, "0000 trash trash-data truncated", ""},
                                            {0x400B, 8, 0, "none", "4110000A"},
                                            {0x400C, 4, 0, "none", "4110000A"},
                                            {0x0000, 63, 0, "none", "4110000A"},
                                        });
}

TEST(SdiPduFactory, ExhaustedMemoryReadsIntoTheTrash)
{
    QmTest::CRecordingTriLog Log;
    // Sixteen bytes cannot hold even the PDU, so both it and its 300 data bytes go to the trash,
    // and the identifier reads 0000. A PDU still comes back, not null.
    CIfPduFactory Starved(SdiPdus(), QmfCreateMallocPool(16, false, "no room"));
    EXPECT_EQ(QmTest::DescribePdu(Starved.NewPdu(0x8003, 4, 300, &Log), Starved),
              "0000 trash trash-data truncated");
    // Room for the PDU and the segment object, not for the segment's data.
    CIfPduFactory Small(SdiPdus(), QmfCreateMallocPool(uint32_t(sizeof(CSdiPdu_ReqPageUpdate) +
                                                                sizeof(CQmfSegOda) + 64),
                                                       false, "PDU only"));
    // Here the PDU keeps its class and identifier, and only the 4096 data bytes go to the trash,
    // as the 64 spare bytes cannot hold them. A receiver can thus meet a known update whose data
    // is truncated.
    EXPECT_EQ(QmTest::DescribePdu(Small.NewPdu(0x8003, 4, 4096, &Log), Small),
              "8003 trash-data truncated");
    // Both factories write to the same log, so the lines stand in the order of the calls. Either
    // failure gives the same code, and the identifier is in decimal: 32771 is 0x8003.
    EXPECT_EQ(Log.Lines,
              (std::vector<std::string>{
                  "e <- Error 4100050E allocating PDU (PduID=32771, PduLen=4, OdaLen=300)",
                  "e <- Error 4100050E allocating PDU (PduID=32771, PduLen=4, OdaLen=4096)"}));
}

} // namespace
