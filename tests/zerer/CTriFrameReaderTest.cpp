// Frame cutting without a socket: the same frames whatever the reads are cut into and whether
// they go through Feed or straight into the PDU, bodies and out-of-line data kept to their
// buffers, and the sink stopping the reading.
#include "ZerER/CTriFrameReader.h"
#include "Qmf/CQmfProcBufOda.h"
#include "support/ScriptedPeer.h"
#include "support/TestProtocol.h"
#include "support/WireBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace QmTest;

namespace {

// Records what the reader hands over; PDUs come from the test protocol.
class CRecorder : public CTriFrameReader::CSink
{
public:
    bool OnEnvelope(const CTriEnvDecoder& Env) override
    {
        Seen.push_back("env " + std::to_string(Env.Kind()));
        return true;
    }
    TQmfRef<CTriPdu> OnPduHead(const TriRxPduHead& Head) override
    {
        Seen.push_back("head " + std::to_string(Head.PduID));
        if (Head.PduID == StopAt) return TQmfRef<CTriPdu>();
        Receiving = TestNewPdu(PoolP, Head.PduID, Head.BodyLen, 0);
        if (Head.OdaLen && ProcBuf)
            Receiving->Attach(CQmfProcBufOda::ToReceive(Head.OdaLen).Get(), false);
        else if (Head.OdaLen)
            Receiving = TestNewPdu(PoolP, Head.PduID, Head.BodyLen, Head.OdaLen);
        return Receiving;
    }
    bool OnPdu(TQmfRef<CTriPdu> PduP) override
    {
        Pdus.push_back(PduP);
        return true;
    }
    void OnImproper(uint8_t Kind) override { Seen.push_back("improper " + std::to_string(Kind)); }

    TQmfRef<CQmfPool> PoolP = QmfCreateMallocPool(0);
    uint32_t StopAt = 0xFFFFFFFF;
    // Out-of-line data into a process buffer (as files are) instead of a pool segment.
    bool ProcBuf = false;
    TQmfRef<CTriPdu> Receiving;
    std::vector<std::string> Seen;
    std::vector<TQmfRef<CTriPdu>> Pdus;
};

Bytes Stream()
{
    auto A = MakeEvt(1, 2);
    auto B = MakeOdaReq(3, {9, 8, 7, 6, 5});
    auto C = MakeEvt(4, 5);
    return CWire()
        .Raw(EnvABytes(0x5A, 0x17, 3, 1, 1, 0, 0))
        .Raw(FrameOf(*A, 10))
        .Raw(FrameOf(*B, 11))
        .Raw(EnvRBytes(7))
        .Raw(FrameOf(*C, 12))
        .Data();
}

TEST(CTriFrameReader, GivesTheSameFramesWhateverTheReadsAreCutInto)
{
    const Bytes Data = Stream();
    for (size_t Chunk : {size_t(1), size_t(3), size_t(7), size_t(64), Data.size()}) {
        CTriFrameReader Reader;
        CRecorder Sink;
        for (size_t Off = 0; Off < Data.size(); Off += Chunk)
            ASSERT_TRUE(
                Reader.Feed(Data.data() + Off, uint32_t(std::min(Chunk, Data.size() - Off)), Sink));
        EXPECT_EQ(Sink.Seen, (std::vector<std::string>{"env 243", "head 32769", "head 2", "env 245",
                                                       "head 32769"}))
            << Chunk;
        ASSERT_EQ(Sink.Pdus.size(), 3u) << Chunk;
        ASSERT_TRUE(Sink.Pdus[0]->Decode(nullptr, 0));
        EXPECT_EQ(Value2(Sink.Pdus[0]), 2u);
        EXPECT_EQ(Sink.Pdus[1]->SerN(), 11u);
        EXPECT_EQ(OdaBytes(Sink.Pdus[1]), (Bytes{9, 8, 7, 6, 5}));
        EXPECT_EQ(Sink.Pdus[2]->SerN(), 12u);
        EXPECT_EQ(Reader.ReadState(), uint32_t(CTriFrameReader::Kind));
    }
}

// Reads Data in chunks as the connection handler does: what NextPlace offers straight into the
// PDU, the rest through Feed. The bytes that went straight in are added to *DirectP.
void ReadLikeTheHandler(CTriFrameReader& Reader, const Bytes& Data, size_t Chunk, CRecorder& Sink,
                        size_t* DirectP)
{
    for (size_t Off = 0; Off < Data.size();) {
        const CTriFrameReader::Place To = Reader.NextPlace();
        size_t N = std::min(Chunk, Data.size() - Off);
        if (To.Len) {
            N = std::min<size_t>(N, To.Len);
            std::memcpy(To.DataP, Data.data() + Off, N);
            ASSERT_TRUE(Reader.Filled(uint32_t(N), Sink));
            *DirectP += N;
        } else {
            ASSERT_TRUE(Reader.Feed(Data.data() + Off, uint32_t(N), Sink));
        }
        Off += N;
    }
}

TEST(CTriFrameReader, BodiesAndOutOfLineDataReadStraightIntoThePduGiveTheSameFrames)
{
    const Bytes Data = Stream();
    // Chunks smaller than a body, so that every body is entered with bytes still to come.
    for (size_t Chunk : {size_t(1), size_t(3), size_t(7)}) {
        CTriFrameReader Reader;
        CRecorder Sink;
        size_t Direct = 0;
        ReadLikeTheHandler(Reader, Data, Chunk, Sink, &Direct);
        EXPECT_GT(Direct, 0u) << Chunk;
        ASSERT_EQ(Sink.Pdus.size(), 3u) << Chunk;
        ASSERT_TRUE(Sink.Pdus[0]->Decode(nullptr, 0));
        EXPECT_EQ(Value2(Sink.Pdus[0]), 2u);
        EXPECT_EQ(OdaBytes(Sink.Pdus[1]), (Bytes{9, 8, 7, 6, 5}));
        ASSERT_TRUE(Sink.Pdus[2]->Decode(nullptr, 0));
        EXPECT_EQ(Value2(Sink.Pdus[2]), 5u);
        EXPECT_EQ(Reader.ReadState(), uint32_t(CTriFrameReader::Kind));
    }
}

TEST(CTriFrameReader, KeepsBodiesAndOutOfLineDataToTheirBuffers)
{
    // 300 body bytes for a two-value PDU (8 land) and 40 out-of-line bytes where the PDU takes
    // none; then a frame that must still be read intact.
    Bytes Body(300, 0xEE);
    const Bytes Data = CWire()
                           .U8(0xF8)
                           .U8(0x80)
                           .U16(TestEvt)
                           .U16(300)
                           .U16(0)
                           .U32(0)
                           .U32(1)
                           .U32(40)
                           .U32(0)
                           .U32(0)
                           .Raw(Body)
                           .Zeros(40)
                           .Raw([] {
                               auto E = MakeEvt(7, 8);
                               return FrameOf(*E, 2);
                           }())
                           .Data();
    CTriFrameReader Reader;
    CRecorder Sink;
    ASSERT_TRUE(Reader.Feed(Data.data(), uint32_t(Data.size()), Sink));
    ASSERT_EQ(Sink.Pdus.size(), 2u);
    ASSERT_TRUE(Sink.Pdus[1]->Decode(nullptr, 0));
    EXPECT_EQ(Value1(Sink.Pdus[1]), 7u);

    // Read straight in, only the 8 bytes that land in the PDU are offered; the rest is dropped.
    CTriFrameReader Direct;
    CRecorder DirectSink;
    size_t Straight = 0;
    ReadLikeTheHandler(Direct, Data, 1, DirectSink, &Straight);
    EXPECT_EQ(Straight, 8u + 8u);
    ASSERT_EQ(DirectSink.Pdus.size(), 2u);
    ASSERT_TRUE(DirectSink.Pdus[1]->Decode(nullptr, 0));
    EXPECT_EQ(Value1(DirectSink.Pdus[1]), 7u);
}

// The envelope of a TestOdaReq (one value) announcing OdaLen bytes of out-of-line data.
Bytes OdaReqHead(uint32_t OdaLen)
{
    return CWire()
        .U8(0xF8)
        .U8(0x00)
        .U16(TestOdaReq)
        .U16(4)
        .U16(0)
        .U32(0)
        .U32(1)
        .U32(OdaLen)
        .U32(0)
        .U32(0)
        .U32(77)
        .Data();
}

TEST(CTriFrameReader, AnnouncedOutOfLineDataGetsItsMemoryAsItsBytesArrive)
{
    for (bool ProcBuf : {false, true}) {
        CTriFrameReader Reader;
        CRecorder Sink;
        Sink.ProcBuf = ProcBuf;
        const Bytes Head = OdaReqHead((64u << 20) - 4);
        ASSERT_TRUE(Reader.Feed(Head.data(), uint32_t(Head.size()), Sink));
        ASSERT_TRUE(Sink.Receiving && Sink.Receiving->OdaP());
        CTriOda& Oda = *Sink.Receiving->OdaP();
        EXPECT_EQ(Oda.Used(), (64u << 20) - 4);
        EXPECT_LE(Oda.Backed(), CTriOda::RxFirstStep) << ProcBuf;
        // A megabyte arrives: memory follows it, at most four times what came.
        const Bytes Chunk(4096, 0x11);
        for (uint32_t Received = 4096; Received <= (1u << 20); Received += 4096) {
            ASSERT_TRUE(Reader.Feed(Chunk.data(), uint32_t(Chunk.size()), Sink));
            ASSERT_LE(Oda.Backed(), std::max(CTriOda::RxFirstStep, 4 * Received)) << Received;
            ASSERT_GE(Oda.Backed(), Received);
        }
        EXPECT_EQ(Oda.DataP()[(1u << 20) - 1], 0x11);
    }
}

TEST(CTriFrameReader, ALargePayloadArrivesWholeWhateverItsReadsAreCutInto)
{
    Bytes Oda(8u << 20);
    for (size_t i = 0; i < Oda.size(); ++i)
        Oda[i] = uint8_t(i * 7 + (i >> 12));
    auto Req = MakeOdaReq(5, Oda);
    const Bytes Data = FrameOf(*Req, 3);
    for (bool ProcBuf : {false, true}) {
        for (size_t Chunk : {size_t(65536), size_t(100003)}) {
            CTriFrameReader Reader;
            CRecorder Sink;
            Sink.ProcBuf = ProcBuf;
            size_t Direct = 0;
            ReadLikeTheHandler(Reader, Data, Chunk, Sink, &Direct);
            ASSERT_EQ(Sink.Pdus.size(), 1u);
            EXPECT_GT(Direct, Oda.size() / 2) << Chunk;
            EXPECT_FALSE(Sink.Pdus[0]->OdaTrunc());
            EXPECT_EQ(Sink.Pdus[0]->OdaP()->Backed(), Sink.Pdus[0]->OdaP()->Size());
            EXPECT_TRUE(OdaBytes(Sink.Pdus[0]) == Oda) << ProcBuf << " " << Chunk;
        }
    }
}

// A pool that refuses the larger block: the data is dropped, its PDU arrives without it and
// marked truncated, and the frame after it is read intact.
TEST(CTriFrameReader, DataWhoseMemoryCannotGrowIsDroppedAndThePduMarkedTruncated)
{
    auto Req = MakeOdaReq(5, Bytes(1u << 20, 0x42));
    auto Evt = MakeEvt(7, 8);
    const Bytes Data = CWire().Raw(FrameOf(*Req, 3)).Raw(FrameOf(*Evt, 4)).Data();
    CTriFrameReader Reader;
    CRecorder Sink;
    Sink.PoolP = QmfCreateMallocPool(200u << 10);
    size_t Direct = 0;
    ReadLikeTheHandler(Reader, Data, 65536, Sink, &Direct);
    ASSERT_EQ(Sink.Pdus.size(), 2u);
    EXPECT_TRUE(Sink.Pdus[0]->OdaTrunc());
    EXPECT_EQ(Sink.Pdus[0]->OdaP(), nullptr);
    ASSERT_TRUE(Sink.Pdus[1]->Decode(nullptr, 0));
    EXPECT_EQ(Value1(Sink.Pdus[1]), 7u);
}

TEST(CTriFrameReader, StopsWhereTheSinkStopsOrTheEnvelopeIsImproper)
{
    struct Case
    {
        const char* Name;
        Bytes Data;
        uint32_t StopAt;
        std::vector<std::string> Seen;
    };
    auto E = MakeEvt(1, 1);
    const Bytes Frame = FrameOf(*E, 1);
    for (const Case& C : {Case{"Improper",
                               CWire().Raw(Frame).U8(0x42).Raw(Frame).Data(),
                               0xFFFFFFFF,
                               {"head 32769", "improper 66"}},
                          Case{"SinkRefusesThePdu",
                               CWire().Raw(Frame).Raw(Frame).Data(),
                               TestEvt,
                               {"head 32769"}}}) {
        CTriFrameReader Reader;
        CRecorder Sink;
        Sink.StopAt = C.StopAt;
        EXPECT_FALSE(Reader.Feed(C.Data.data(), uint32_t(C.Data.size()), Sink)) << C.Name;
        EXPECT_EQ(Sink.Seen, C.Seen) << C.Name;
    }
}

} // namespace
