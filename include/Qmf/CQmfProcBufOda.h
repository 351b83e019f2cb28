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

    uint8_t* DataP() const override { return m_BufP->DataP(); }
    uint32_t Used() const override { return m_BufP->Used(); }
    uint32_t Size() const override { return m_BufP->Size(); }
    TQmfRef<CQmfProcBuf> ProcBufP() const { return m_BufP; }

private:
    TQmfRef<CQmfProcBuf> m_BufP;
};
