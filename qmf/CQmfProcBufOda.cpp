// Out-of-line data in a process buffer.
#include "Qmf/CQmfProcBufOda.h"

#include "Qmf/QmfAssert.h"

CQmfProcBufOda::CQmfProcBufOda(uint32_t Size) : m_BufP(CQmfProcBuf::Create(Size))
{
    QMF_ASSERT(m_BufP != nullptr);
}

CQmfProcBufOda::CQmfProcBufOda(TQmfRef<CQmfProcBuf> BufP) : m_BufP(BufP)
{
    QMF_ASSERT(m_BufP != nullptr);
}
