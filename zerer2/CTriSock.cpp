// The transmit queue of a stream: framing cells as they come up and writing them block by block,
// resuming partial writes at the exact byte.
#include "ZerER/CTriSock.h"

#include "Qmf/QmfAssert.h"
#include "ZerER/TriFraming.h"
#include "zerer2/TriScratch.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

CTriSock::~CTriSock()
{
    m_CurP = static_cast<CTriTxCell*>(nullptr);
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
    CellP->AddRef();
    CellP->m_Queued = true;
    if (m_TailP)
        m_TailP->m_NextP = CellP;
    else
        m_HeadP = CellP;
    m_TailP = CellP;
    ++m_TxCells;
    return ProcQ();
}

CTriSock::OpResult CTriSock::ProcQ()
{
    for (;;) {
        if (m_TxState != TxIdle) {
            const OpResult Result = SendData();
            if (Result != OpDone) return Result;
            continue;
        }
        if (m_HeadP == nullptr) return OpDone;
        TakeNextCell();
    }
}

CTriSock::OpResult CTriSock::SendData()
{
    while (m_BlockSent < m_BlockLen) {
        const int32_t Sent = SendData(m_BlockP + m_BlockSent, m_BlockLen - m_BlockSent);
        if (Sent == 0) return OpWouldBlock;
        if (Sent < 0) return OpFailed;
        QMF_ASSERT(uint32_t(Sent) <= m_BlockLen - m_BlockSent);
        m_BlockSent += uint32_t(Sent);
        m_CurP->m_SendPos += uint32_t(Sent);
    }
    if (!NextBlock()) ReleaseCurrent();
    return OpDone;
}

void CTriSock::TakeNextCell()
{
    CTriTxCell* CellP = m_HeadP;
    m_HeadP = CellP->m_NextP;
    if (m_HeadP == nullptr) m_TailP = nullptr;
    CellP->m_NextP = nullptr;
    CellP->m_Queued = false;
    m_CurP = CellP;
    CellP->Release(); // the queue's reference passes to m_CurP
    CellP->m_SendPos = 0;
    m_BlockSent = 0;
    if (CTriPdu* PduP = CellP->PduP()) {
        const TriScratchPad Pad = TriScratch();
        const TriTxFrame Frame = TriEncodeTx(*PduP, Pad.DataP, Pad.Size);
        m_TxState = TxPdu;
        m_BlockP = Frame.Head.DataP;
        m_BlockLen = Frame.Head.Len;
        m_OdaP = Frame.Oda.DataP;
        m_OdaLen = PduP->OdaP() ? Frame.Oda.Len : 0;
        m_OdaZeros = PduP->OdaP() ? Frame.OdaZeros : 0;
    } else {
        m_TxState = TxEnvelope;
        m_BlockP = CellP->EnvP();
        m_BlockLen = static_cast<uint32_t>(TriPad4(CellP->EnvSize()));
        m_OdaP = nullptr;
        m_OdaLen = m_OdaZeros = 0;
    }
}

bool CTriSock::NextBlock()
{
    m_BlockSent = 0;
    if (m_TxState == TxPdu && m_CurP->PduP()->OdaP()) {
        m_TxState = TxOda;
        m_BlockP = m_OdaP;
        m_BlockLen = m_OdaLen;
        m_OdaLen = 0;
        return true;
    }
    if (m_TxState == TxOda && m_OdaZeros != 0) {
        m_BlockP = TriPadZeros;
        m_BlockLen = m_OdaZeros;
        m_OdaZeros = 0;
        return true;
    }
    return false;
}

void CTriSock::ReleaseCurrent()
{
    m_TxState = TxIdle;
    m_BlockP = nullptr;
    m_BlockLen = m_BlockSent = 0;
    m_CurP = static_cast<CTriTxCell*>(nullptr);
    --m_TxCells;
}

bool CTriSock::MarkClosed()
{
    if (!m_Open) return false;
    m_Open = false;
    return true;
}

void CTriSock::SetFailure(const char* FmtP, ...)
{
    va_list Args;
    va_start(Args, FmtP);
    std::vsnprintf(m_Failure, sizeof m_Failure, FmtP, Args);
    va_end(Args);
}

void CTriSock::SetErrnoFailure(const char* WhatP, int Err)
{
    SetFailure("%s: %s", WhatP, std::strerror(Err));
}
