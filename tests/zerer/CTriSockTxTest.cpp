// The transmit queue of a stream over a real TCP pair: partial writes resumed at the exact byte,
// cells released after their last byte, failures that keep the queue, and the bytes of a frame.
#include "Qmf/CQmfProcBufOda.h"
#include "Qmf/CQmfSegOda.h"
#include "Qmf/TQmfPdu.h"
#include "ZerER/CTriSockTcp.h"
#include "ZerER/CTriTxCell.h"
#include "support/BlobPdu.h"
#include "support/TcpPair.h"
#include "support/WireBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <vector>

namespace {

using QmTest::Bytes;
using QmTest::CBlobPdu;
using QmTest::CWire;
using QmTest::PduWireBytes;
using QmTest::SameBytes;

// Counts the bytes the socket accepted and the writes that gathered several blocks.
class CCountingTcp : public CTriSockTcp
{
public:
    using CTriSockTcp::CTriSockTcp;
    int32_t SendDataV(const TriTxBlock* BlocksP, uint32_t Count) override
    {
        const int32_t Sent = CTriSockTcp::SendDataV(BlocksP, Count);
        if (Sent > 0) Accepted += uint64_t(Sent);
        if (Sent > 0) Gathered.push_back(Count);
        return Sent;
    }
    uint64_t Accepted = 0;
    // The number of blocks offered to each write that took bytes.
    std::vector<uint32_t> Gathered;
};

TQmfRef<CTriPdu> BigPdu()
{
    TQmfRef<CTriPdu> PduP(new CBlobPdu(0x4042, 60001, 7));
    PduP->SerN(5);
    TQmfRef<CQmfSegOda> OdaP(new CQmfSegOda(100003, nullptr));
    for (uint32_t i = 0; i < OdaP->Used(); ++i)
        OdaP->DataP()[i] = uint8_t(i * 31);
    PduP->Attach(OdaP.Get(), false);
    return PduP;
}

// Out-of-line data whose buffer ends before its padding.
TQmfRef<CTriPdu> SmallPdu()
{
    TQmfRef<CTriPdu> PduP(new CBlobPdu(0x8003, 5, 0x50));
    PduP->SrcTag(12);
    TQmfRef<CQmfProcBufOda> OdaP(new CQmfProcBufOda(10));
    std::memcpy(OdaP->DataP(), "abcdefghij", 10);
    PduP->Attach(OdaP.Get(), false);
    return PduP;
}

TQmfRef<CTriTxCell> EnvelopeCell(uint32_t Size, uint8_t Seed)
{
    TQmfRef<CTriTxCell> CellP = CTriTxCell::New(Size);
    for (uint32_t i = 0; i < Size; ++i)
        CellP->EnvP()[i] = uint8_t(Seed + i);
    return CellP;
}

Bytes Concat(std::initializer_list<Bytes> Parts)
{
    Bytes All;
    for (const Bytes& P : Parts)
        All.insert(All.end(), P.begin(), P.end());
    return All;
}

// A sending stream on a pair with small buffers, so that writes block early.
class CTriSockTx : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Pair.Ok());
        QmTest::ShrinkBuffers(m_Pair.A());
        QmTest::ShrinkBuffers(m_Pair.B());
        Fd = m_Pair.A();
        Peer = m_Pair.B();
        SockP.reset(new CCountingTcp(m_Pair.TakeA()));
    }

    QmTest::CTcpPair m_Pair;
    int Fd = -1, Peer = -1;
    std::unique_ptr<CCountingTcp> SockP;
};

TEST_F(CTriSockTx, PartialWriteResumesAtTheExactByteAndCellsLeaveAfterTheirLastByte)
{
    CCountingTcp& Sock = *SockP;

    TQmfRef<CTriPdu> Twin1 = BigPdu(), Twin3 = SmallPdu();
    const Bytes Frame1 = PduWireBytes(*Twin1);
    const Bytes Frame3 = PduWireBytes(*Twin3);
    TQmfRef<CTriTxCell> C1 = CTriTxCell::New(BigPdu());
    TQmfRef<CTriTxCell> C2 = EnvelopeCell(24, 0xC0);
    TQmfRef<CTriTxCell> C3 = CTriTxCell::New(SmallPdu());
    const Bytes Frame2(C2->EnvP(), C2->EnvP() + 24);
    const uint64_t End1 = Frame1.size(), End2 = End1 + Frame2.size();

    ASSERT_EQ(Sock.Tx(C1), CTriSock::OpWouldBlock);
    EXPECT_GT(Sock.Accepted, 0u);
    EXPECT_LT(Sock.Accepted, End1);
    EXPECT_EQ(C1->SentBytes(), Sock.Accepted);
    EXPECT_EQ(Sock.Wants(), TriIoWait::Write);
    EXPECT_EQ(Sock.Tx(C2), CTriSock::OpWouldBlock);
    EXPECT_EQ(Sock.Tx(C3), CTriSock::OpWouldBlock);
    EXPECT_EQ(Sock.TxCells(), 3u);
    EXPECT_EQ(C1->RefCount(), 2u);

    Bytes Received;
    CTriSock::OpResult Result = CTriSock::OpWouldBlock;
    int Resumes = 0;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Result != CTriSock::OpDone && std::chrono::steady_clock::now() < Deadline) {
        const Bytes Chunk = QmTest::ReadAvailable(Peer, 3001);
        Received.insert(Received.end(), Chunk.begin(), Chunk.end());
        if (!QmTest::Writable(Sock.GetHandle())) continue;
        Result = Sock.ProcQ();
        ++Resumes;
        ASSERT_NE(Result, CTriSock::OpFailed) << Sock.FailureText();
        // The queue holds each cell exactly until its last byte has been accepted.
        EXPECT_EQ(C1->RefCount() == 1, Sock.Accepted >= End1) << Sock.Accepted;
        EXPECT_EQ(C2->RefCount() == 1, Sock.Accepted >= End2) << Sock.Accepted;
    }
    ASSERT_EQ(Result, CTriSock::OpDone);
    EXPECT_GT(Resumes, 2);
    EXPECT_EQ(Sock.TxCells(), 0u);
    EXPECT_EQ(Sock.CurTxState(), CTriSock::TxIdle);
    EXPECT_EQ(C3->RefCount(), 1u);
    EXPECT_EQ(C3->SentBytes(), Frame3.size());

    const Bytes Expected = Concat({Frame1, Frame2, Frame3});
    const Bytes Rest = QmTest::ReadExactly(Peer, Expected.size() - Received.size());
    Received.insert(Received.end(), Rest.begin(), Rest.end());
    EXPECT_TRUE(SameBytes(Received, Expected));
}

// Envelope and body, out-of-line data and its padding leave in one write; cells that queued up
// behind a blocked write leave together with its rest.
TEST_F(CTriSockTx, WritesGatherTheBlocksOfAFrameAndOfTheCellsQueuedBehindIt)
{
    CCountingTcp& Sock = *SockP;
    TQmfRef<CTriPdu> Twin = SmallPdu();
    ASSERT_EQ(Sock.Tx(CTriTxCell::New(SmallPdu())), CTriSock::OpDone);
    EXPECT_EQ(Sock.Gathered, (std::vector<uint32_t>{3}));
    EXPECT_TRUE(
        SameBytes(QmTest::ReadExactly(Peer, PduWireBytes(*Twin).size()), PduWireBytes(*Twin)));

    Sock.Gathered.clear();
    TQmfRef<CTriPdu> Big = BigPdu(), Small = SmallPdu();
    TQmfRef<CTriTxCell> C2 = EnvelopeCell(24, 0x30);
    ASSERT_EQ(Sock.Tx(CTriTxCell::New(BigPdu())), CTriSock::OpWouldBlock);
    ASSERT_EQ(Sock.Tx(C2), CTriSock::OpWouldBlock);
    ASSERT_EQ(Sock.Tx(CTriTxCell::New(SmallPdu())), CTriSock::OpWouldBlock);
    const Bytes Expected =
        Concat({PduWireBytes(*Big), Bytes(C2->EnvP(), C2->EnvP() + 24), PduWireBytes(*Small)});
    Bytes Received;
    CTriSock::OpResult Result = CTriSock::OpWouldBlock;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Result != CTriSock::OpDone && std::chrono::steady_clock::now() < Deadline) {
        const Bytes Chunk = QmTest::ReadAvailable(Peer, 65536);
        Received.insert(Received.end(), Chunk.begin(), Chunk.end());
        if (QmTest::Writable(Sock.GetHandle())) Result = Sock.ProcQ();
        ASSERT_NE(Result, CTriSock::OpFailed) << Sock.FailureText();
    }
    ASSERT_EQ(Result, CTriSock::OpDone);
    const Bytes Rest = QmTest::ReadExactly(Peer, Expected.size() - Received.size());
    Received.insert(Received.end(), Rest.begin(), Rest.end());
    EXPECT_TRUE(SameBytes(Received, Expected));
    // The first write offered the big frame's envelope, body and data; a later one the rest of
    // its data with both cells behind it (an envelope; envelope and body, data, padding).
    ASSERT_GE(Sock.Gathered.size(), 2u);
    EXPECT_EQ(Sock.Gathered.front(), 2u);
    EXPECT_EQ(*std::max_element(Sock.Gathered.begin(), Sock.Gathered.end()), 5u);
}

TEST_F(CTriSockTx, FailedWriteReportsFailureAndKeepsTheQueue)
{
    CCountingTcp& Sock = *SockP;

    TQmfRef<CTriTxCell> C1 = CTriTxCell::New(BigPdu());
    TQmfRef<CTriTxCell> C2 = EnvelopeCell(24, 1);
    ASSERT_EQ(Sock.Tx(C1), CTriSock::OpWouldBlock);
    const uint32_t SentBefore = C1->SentBytes();
    const CTriSock::TxState StateBefore = Sock.CurTxState();

    ASSERT_EQ(::shutdown(Fd, SHUT_WR), 0);
    EXPECT_EQ(Sock.Tx(C2), CTriSock::OpFailed);
    EXPECT_EQ(Sock.ProcQ(), CTriSock::OpFailed);
    EXPECT_STREQ(Sock.FailureText(), "send: Broken pipe");
    EXPECT_EQ(Sock.TxCells(), 2u);
    EXPECT_EQ(Sock.CurTxState(), StateBefore);
    EXPECT_EQ(C1->SentBytes(), SentBefore);
    EXPECT_EQ(C1->RefCount(), 2u);
    EXPECT_EQ(C2->RefCount(), 2u);
    EXPECT_EQ(C2->SentBytes(), 0u);
}

TEST_F(CTriSockTx, FramesOnTheWire)
{
    using FiveBytePdu = TQmfPdu_TwoItem<uint32_t, uint8_t, 0x0123, 10>;
    CTriSock& Sock = *SockP;

    TQmfRef<FiveBytePdu> PduP(new FiveBytePdu(0xA1B2C3D4, 0x7E, DummyArg{}, 1000));
    PduP->SerN(17);
    PduP->DstTag(3);
    PduP->SrcTag(4);
    TQmfRef<CTriTxCell> Env = EnvelopeCell(45, 0x10);
    EXPECT_EQ(Sock.Tx(CTriTxCell::New(PduP.Get())), CTriSock::OpDone);
    EXPECT_EQ(Sock.Tx(Env), CTriSock::OpDone);

    CWire Expected;
    Expected.U8(0xF7).U8(0x00).U16(0x0123).U16(5).U16(0);
    Expected.U32(1010).U32(17).U32(3).U32(4);
    Expected.U32(0xA1B2C3D4).U8(0x7E).Zeros(3);
    // An envelope-only cell goes out padded to a multiple of 4 from its zero-filled buffer.
    Expected.Raw(Env->EnvP(), 45).Zeros(3);
    EXPECT_TRUE(SameBytes(QmTest::ReadExactly(Peer, Expected.Size()), Expected));
    EXPECT_FALSE(QmTest::Readable(Peer));
}

} // namespace
