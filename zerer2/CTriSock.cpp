// The transmit queue of a stream: framing cells as they come up and writing their blocks in
// gathered writes, resuming partial writes at the exact byte.
#include "ZerER/CTriSock.h"

#include "Qmf/QmfAssert.h"
#include "ZerER/TriFraming.h"
#include "zerer2/TriScratch.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// A cell's blocks in order: envelope and body (or the envelope alone), out-of-line data, zero
// padding beyond the data's buffer.
uint32_t CellBlocks(const TriTxFrame& F, TriTxBlock* BlocksP)
{
    // BlocksP needs room for three blocks, the most a cell can yield.
    uint32_t Count = 0;
    BlocksP[Count++] = F.Head;
    if (F.Oda.Len) BlocksP[Count++] = F.Oda;
    if (F.OdaZeros) BlocksP[Count++] = {TriPadZeros, F.OdaZeros};
    return Count;
}

uint64_t CellLength(const TriTxFrame& F)
{
    return uint64_t(F.Head.Len) + F.Oda.Len + F.OdaZeros;
}

} // namespace

CTriSock::~CTriSock()
{
    // Gives back the reference Tx took for each cell still queued; the rest of such a cell is
    // never written.
    while (CTriTxCell* CellP = m_HeadP) {
        m_HeadP = CellP->m_NextP;
        CellP->m_NextP = nullptr;
        CellP->m_Queued = false;
        CellP->Release();
    }
}

CTriSock::OpResult CTriSock::Tx(TQmfRef<CTriTxCell> CellP)
{
    QMF_ASSERT(CellP != nullptr && !CellP->m_Queued);
    // The queue holds its own reference through a raw list pointer. Advance or the destructor
    // releases it, exactly once per queued cell.
    CellP->AddRef();
    CellP->m_Queued = true;
    // Framing waits until Gather reaches the cell, so a long queue does not hold encoded frames
    // for everything behind the front.
    CellP->m_Framed = false;
    CellP->m_SendPos = 0;
    CellP->m_Charge = Charge(*CellP);
    m_QueuedBytes += CellP->m_Charge;
    if (m_TailP)
        m_TailP->m_NextP = CellP;
    else
        m_HeadP = CellP;
    m_TailP = CellP;
    ++m_TxCells;
    return ProcQ();
}

// A write the stream took only in part leaves it waiting for room when it says so; the queue
// does not try again until then.
CTriSock::OpResult CTriSock::ProcQ()
{
    while (m_HeadP) {
        TriTxBlock Blocks[MaxGather];
        uint64_t Bytes = 0;
        const uint32_t Count = Gather(Blocks, &Bytes);
        // Only empty cells were gathered. Advance(0) removes them, since each has zero bytes left,
        // and the loop goes on with those behind them.
        if (Bytes == 0) {
            Advance(0); // cells with nothing to write
            continue;
        }
        const int32_t Sent = SendDataV(Blocks, Count);
        if (Sent == 0) return OpWouldBlock;
        if (Sent < 0) return OpFailed;
        QMF_ASSERT(uint64_t(Sent) <= Bytes);
        m_BytesOut += uint64_t(Sent);
        Advance(uint32_t(Sent));
        // A short write without a wish to wait simply goes round again. If 140 bytes are gathered
        // and the stream takes only a first block of 40, the next round starts at byte 40.
        if (uint64_t(Sent) < Bytes && Wants() == TriIoWait::Write) return OpWouldBlock;
    }
    return OpDone;
}

void CTriSock::Frame(CTriTxCell& Cell)
{
    if (CTriPdu* PduP = Cell.PduP()) {
        const TriScratchPad Pad = TriScratch();
        Cell.m_Frame = TriEncodeTx(*PduP, Pad.DataP, Pad.Size);
    } else {
        Cell.m_Frame = {};
        Cell.m_Frame.Head = {Cell.EnvP(), static_cast<uint32_t>(TriPad4(Cell.EnvSize()))};
    }
    // A cell is framed once only: m_SendPos counts bytes of this very frame, so encoding again
    // after a partial write could shift the position.
    Cell.m_Framed = true;
}

uint32_t CTriSock::Gather(TriTxBlock* BlocksP, uint64_t* BytesP)
{
    uint32_t Count = 0;
    *BytesP = 0;
    // Stops while there is still room for a whole cell of three blocks, so no cell is gathered in
    // part for lack of space.
    for (CTriTxCell* CellP = m_HeadP; CellP && Count + 3 <= MaxGather; CellP = CellP->m_NextP) {
        if (!CellP->m_Framed) Frame(*CellP);
        TriTxBlock Cell[3];
        const uint32_t N = CellBlocks(CellP->m_Frame, Cell);
        uint64_t Skip = CellP->m_SendPos;
        for (uint32_t i = 0; i < N; ++i) {
            // Skips what earlier writes already took. With a 40-byte head, 100 bytes of data and
            // m_SendPos 60, the head is passed over, leaving 20, and the data block starts at byte
            // 20 with 80 bytes to go. Empty blocks drop out here as well.
            if (Skip >= Cell[i].Len) {
                Skip -= Cell[i].Len;
                continue;
            }
            BlocksP[Count++] = {Cell[i].DataP + Skip, Cell[i].Len - uint32_t(Skip)};
            *BytesP += Cell[i].Len - Skip;
            Skip = 0;
        }
    }
    return Count;
}

void CTriSock::Advance(uint32_t Sent)
{
    for (CTriTxCell* CellP = m_HeadP; CellP && CellP->m_Framed; CellP = m_HeadP) {
        const uint64_t Left = CellLength(CellP->m_Frame) - CellP->m_SendPos;
        // Spreads the written bytes over the cells from the front. With 100 and 50 bytes left and
        // 120 sent, the first cell is finished and the second stands at 20. The loop stops at an
        // unframed cell, which cannot have been part of the write.
        if (Sent < Left) {
            CellP->m_SendPos += Sent;
            return;
        }
        Sent -= uint32_t(Left);
        CellP->m_SendPos += uint32_t(Left);
        m_HeadP = CellP->m_NextP;
        if (m_HeadP == nullptr) m_TailP = nullptr;
        CellP->m_NextP = nullptr;
        CellP->m_Queued = false;
        --m_TxCells;
        m_QueuedBytes -= CellP->m_Charge;
        // The release comes last because it may destroy the cell; by then the list and the totals
        // no longer depend on it.
        CellP->Release();
    }
}

// Works out a cell's share of the queue total from sizes known before encoding, plus the cell
// object itself, capped at UINT32_MAX. Tx stores the value so that Advance subtracts exactly what
// was added.
uint32_t CTriSock::Charge(const CTriTxCell& Cell)
{
    uint64_t Wire = TriPad4(Cell.EnvSize());
    if (const CTriPdu* PduP = Cell.PduP()) {
        Wire = TriPad4(uint64_t(TriEnvReserve) + PduP->EncSize());
        if (const CTriOda* OdaP = PduP->OdaP()) Wire += TriPad4(OdaP->Used());
    }
    return uint32_t(std::min<uint64_t>(Wire + sizeof(CTriTxCell), UINT32_MAX));
}

uint64_t CTriSock::WaitingBytes() const
{
    // The front cell is left out with its full charge, even if none or only part of it has been
    // written.
    return m_HeadP ? m_QueuedBytes - m_HeadP->m_Charge : 0;
}

CTriSock::TxState CTriSock::CurTxState() const
{
    if (!m_HeadP || !m_HeadP->m_Framed) return TxIdle;
    if (!m_HeadP->PduP()) return TxEnvelope;
    // The position decides the phase: with a 40-byte head, 39 bytes sent is still TxPdu and 40 is
    // TxOda.
    return m_HeadP->m_SendPos < m_HeadP->m_Frame.Head.Len ? TxPdu : TxOda;
}

int32_t CTriSock::SendDataV(const TriTxBlock* BlocksP, uint32_t Count)
{
    QMF_ASSERT(Count > 0);
    // Writes the first block only. That is enough for ProcQ, which sees a short write and gathers
    // the rest again; a stream with real gathered writes can do better.
    return SendData(BlocksP[0].DataP, BlocksP[0].Len);
}

bool CTriSock::MarkClosed()
{
    // True only for the call that actually closes the stream, which lets a derived Close run its
    // teardown once however often it is called.
    if (!m_Open) return false;
    m_Open = false;
    return true;
}

void CTriSock::SetFailure(const char* FmtP, ...)
{
    va_list Args;
    va_start(Args, FmtP);
    // Text longer than the buffer is cut off but still terminated.
    std::vsnprintf(m_Failure, sizeof m_Failure, FmtP, Args);
    va_end(Args);
}

void CTriSock::SetErrnoFailure(const char* WhatP, int Err)
{
    SetFailure("%s: %s", WhatP, std::strerror(Err));
}
