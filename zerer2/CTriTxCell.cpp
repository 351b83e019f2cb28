// Transmit cells and their allocation from the task pool.
#include "ZerER/CTriTxCell.h"

#include "Qmf/QmfAssert.h"
#include "ZerER/CTriTask.h"
#include "ZerER/TriStart.h"

#include <new>

CTriTxCell::CTriTxCell(TQmfRef<CTriPdu> PduP) : m_PduP(PduP)
{
    QMF_ASSERT(PduP != nullptr);
}

CTriTxCell::CTriTxCell(uint32_t EnvSize) : m_EnvSize(EnvSize)
{
    QMF_ASSERT(EnvSize <= sizeof(m_Envelope));
}

namespace {

// A full task pool falls back to the default allocation rather than failing the connection.
template <typename Arg> TQmfRef<CTriTxCell> MakeCell(Arg A)
{
    if (CTriTask* TaskP = Tri_TaskP()) {
        try {
            return new (TaskP->PoolP().Get()) CTriTxCell(A);
        } catch (const std::bad_alloc&) {
        }
    }
    return new CTriTxCell(A);
}

} // namespace

TQmfRef<CTriTxCell> CTriTxCell::New(TQmfRef<CTriPdu> PduP)
{
    return MakeCell(PduP);
}

TQmfRef<CTriTxCell> CTriTxCell::New(uint32_t EnvSize)
{
    return MakeCell(EnvSize);
}
