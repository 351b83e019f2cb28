// Out-of-line data in a process buffer, received into buffers that grow as the data arrives.
#include "Qmf/CQmfProcBufOda.h"

#include "Qmf/QmfAssert.h"

#include <algorithm>
#include <cstring>
#include <new>

CQmfProcBufOda::CQmfProcBufOda(uint32_t Size) : m_BufP(CQmfProcBuf::Create(Size)), m_Final(Size)
{
    QMF_ASSERT(m_BufP != nullptr);
}

CQmfProcBufOda::CQmfProcBufOda(TQmfRef<CQmfProcBuf> BufP) : CQmfProcBufOda(BufP, 0) {}

CQmfProcBufOda::CQmfProcBufOda(TQmfRef<CQmfProcBuf> BufP, uint32_t Final)
    : m_BufP(BufP), m_Final(Final)
{
    QMF_ASSERT(m_BufP != nullptr);
}

// Every byte of a received buffer is written by the receiver, so none is zeroed first.
TQmfRef<CQmfProcBufOda> CQmfProcBufOda::ToReceive(uint32_t Size)
{
    TQmfRef<CQmfProcBuf> BufP = CQmfProcBuf::CreateToFill(std::min(Size, RxFirstStep));
    if (!BufP) return TQmfRef<CQmfProcBufOda>();
    try {
        return TQmfRef<CQmfProcBufOda>(new CQmfProcBufOda(BufP, Size));
    } catch (const std::bad_alloc&) {
        return TQmfRef<CQmfProcBufOda>();
    }
}

bool CQmfProcBufOda::Grow(uint32_t Len)
{
    if (Len <= Backed()) return true;
    if (Len > m_Final) return false;
    TQmfRef<CQmfProcBuf> BiggerP = CQmfProcBuf::CreateToFill(RxStep(Backed(), Len, m_Final));
    if (!BiggerP) return false;
    std::memcpy(BiggerP->DataP(), m_BufP->DataP(), Backed());
    m_BufP = BiggerP;
    return true;
}
