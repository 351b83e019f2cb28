// The queue statistics PDU set on the wire: identifier, deadline and exact body of every class,
// the receive forms decoding what was sent, and the factory's rules: data into process buffers
// for every class, identifiers without a class kept in a sink, and the line of a PDU dropped for
// lack of memory.
#include "Interface/SqiPdu.h"
#include "Qmf/CQmfProcBuf.h"
#include "Qmf/QmfResultCodes.h"
#include "support/FactoryCases.h"
#include "support/WireBytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using QmTest::Bytes;
using QmTest::CWire;
using QmTest::SameBytes;

constexpr DummyArg Dummy{};
// The time handed to each constructor; the deadline expected on the wire is 10 later.
constexpr uint32_t Now = 1000;

// A PDU to send and what the wire must show for it. Name is the one the PDU table gives the
// identifier, which differs from the class name: CSqiPdu_ReqQEnd goes by GetHour.
struct SentCase
{
    const char* Name;
    // A function, so that the PDU is created when its case runs and released at the end of that
    // round.
    std::function<TQmfRef<CTriPdu>()> Make;
    uint16_t PduID;
    Bytes Body;
};

std::vector<SentCase> SentCases()
{
    // clang-format off
    return {
        {"GetPageList", [] { return new CSqiPdu_ReqQList(170, 24, Dummy, Now); }, 0x00, CWire().U32(170).U32(24)},
        {"GetPageSum", [] { return new CSqiPdu_ReqQSum(0xFFFFFFFF, 1, Dummy, Now); }, 0x01, CWire().U32(0xFFFFFFFF).U32(1)},
        {"GetHour", [] { return new CSqiPdu_ReqQEnd(1, Dummy, Now); }, 0x02, CWire().U32(1)},
        {"GetDir", [] { return new CSqiPdu_ReqDir(0, Dummy, Now); }, 0x03, CWire().U32(0)},
        {"FileOpen", [] { return new CSqiPdu_ReqConnect("stats-2024", 0, Dummy, Now); }, 0x04, CWire().Text("stats-2024", 63).U8(0)},
        {"General", [] { return new CSqiPdu_RspGeneral(0x41900013, Dummy, Now); }, 0x4005, CWire().U32(0x41900013)},
        {"Key", [] { return new CSqiPdu_RspKey(170, Dummy, Now); }, 0x4006, CWire().U32(170)},
    };
    // clang-format on
}

// Each class is checked in two steps: the frame it sends is parsed and compared, then the same
// body is put into a PDU made by SqiNewPdu and taken through Decode and Encode.
TEST(SqiPdu, EveryClassSendsItsIdentifierDeadlineAndBody)
{
    for (const SentCase& C : SentCases()) {
        TQmfRef<CTriPdu> PduP = C.Make();
        const auto Frame = QmTest::ParseFrame(QmTest::PduWireBytes(*PduP));
        // Stops the test here, as the lines below dereference the frame.
        ASSERT_TRUE(Frame) << C.Name;
        EXPECT_EQ(Frame->Head.PduID, C.PduID) << C.Name;
        // The top two bits of PduInfo repeat the top two of the 16-bit identifier: 0x4005 >> 14 is
        // 1 for a response, 0x0004 >> 14 is 0 for a request.
        EXPECT_EQ(Frame->Head.PduInfo >> 6, C.PduID >> 14) << C.Name;
        EXPECT_EQ(Frame->Head.Deadline, 1010u) << C.Name;
        EXPECT_TRUE(SameBytes(Frame->Body, C.Body)) << C.Name;
        EXPECT_STREQ(SqiPdus().ByID(C.PduID)->NameP, C.Name);

        TQmfRef<CTriPdu> RxP;
        // The size passed must be that of the body, because the copy below fills the encoded area
        // with exactly that many bytes.
        ASSERT_EQ(SqiNewPdu(C.PduID, uint32_t(C.Body.size()), nullptr, &RxP), 0u) << C.Name;
        std::memcpy(RxP->EncDataP(), C.Body.data(), C.Body.size());
        ASSERT_TRUE(RxP->Decode(nullptr, 0)) << C.Name;
        // Encoding after decoding has to restore the received bytes, so a field converted in one
        // direction only shows up as a difference.
        ASSERT_TRUE(RxP->Encode(nullptr, 0)) << C.Name;
        EXPECT_TRUE(SameBytes(Bytes(RxP->EncDataP(), RxP->EncDataP() + C.Body.size()), C.Body))
            << C.Name;
    }
}

// The line of the queue statistics policy for a PDU dropped for lack of memory.
std::string DiscardedLine(const QmTest::FactoryCase& C)
{
    char Line[80];
    std::snprintf(Line, sizeof Line, "w <- PDU discarded (Out Of Memory) (PduID=%08x)", C.PduID);
    // The word "discarded" in a case stands for this policy's own line; other entries, such as
    // "41100008", are result codes that go into the line shared by the factory tests.
    return std::string(C.Logged) == "discarded" ? Line : QmTest::AllocErrorLine(C);
}

TEST(SqiPduFactory, DataIntoProcessBuffersAndUnknownIdentifiersIntoASink)
{
    CIfPduFactory Factory(SqiPdus(), QmfCreateMallocPool(0, false, "factory test"));
    // A case gives the identifier, the body size, the data size, the PDU expected and what is
    // logged. Identifier 0x0005 yields the class of 0x4005, so the response bit is not needed to
    // find it. A body of 8 bytes where Key takes 4 gives no PDU, while the unknown 0x0010 still
    // gives one and logs its code.
    QmTest::ExpectFactoryCases(
        Factory,
        {
            {0x4005, 4, 0, "4005 no-data", ""},
            {0x4005, 4, 28, "4005 procbuf 28", ""},
            {0x0005, 4, 5, "4005 procbuf 5", ""},
            {0x4006, 4, 1, "4006 procbuf 1", ""},
            {0x0002, 4, 0, "0002 no-data", ""},
            {0x4006, 8, 0, "none", "4110000A"},
            {0x0010, 4, 0, "0010 unrecognized no-data", "41100008"},
            {0x0010, 4, 3, "0010 unrecognized trash-data truncated", "41100008"},
        },
        &DiscardedLine);
    // Sixteen bytes are too few for even the smallest PDU here. The caller then gets a trash PDU
    // with identifier 0000, so the identifier received survives only in the logged line.
    CIfPduFactory Starved(SqiPdus(), QmfCreateMallocPool(16, false, "no room"));
    QmTest::ExpectFactoryCases(Starved,
                               {
                                   {0x4005, 4, 0, "0000 trash no-data", "discarded"},
                                   {0x4006, 4, 9, "0000 trash trash-data truncated", "discarded"},
                               },
                               &DiscardedLine);
}

} // namespace
