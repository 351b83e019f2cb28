// Out-of-line data held in a process buffer.
#pragma once

#include "Qmf/CQmfPoolObj.h"
#include "Qmf/CQmfProcBuf.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriOda.h"

#include <cstdint>

class CQmfProcBufOda : public CTriOda, public CQmfPoolObj
{
public:
    // A heap buffer of Size bytes made for it.
    explicit CQmfProcBufOda(uint32_t Size);
    // Wraps an existing buffer, which must not be null.
    explicit CQmfProcBufOda(TQmfRef<CQmfProcBuf> BufP);
    // For Size bytes to be received: a heap buffer of RxFirstStep bytes at most, replaced by
    // larger ones as they fill (Grow); null when the memory is refused.
    static TQmfRef<CQmfProcBufOda> ToReceive(uint32_t Size);

    uint8_t* DataP() const override { return m_BufP->DataP(); }
    uint32_t Used() const override { return Growing() ? m_Final : m_BufP->Used(); }
    uint32_t Size() const override { return Growing() ? m_Final : m_BufP->Size(); }
    uint32_t Backed() const override { return m_BufP->Size(); }
    bool Grow(uint32_t Len) override;
    // The whole buffer once received.
    TQmfRef<CQmfProcBuf> ProcBufP() const { return m_BufP; }

private:
    CQmfProcBufOda(TQmfRef<CQmfProcBuf> BufP, uint32_t Final);
    bool Growing() const { return m_BufP->Size() < m_Final; }

    TQmfRef<CQmfProcBuf> m_BufP;
    uint32_t m_Final;
};
