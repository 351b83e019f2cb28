// CQmfCfgFileHold: keeps a counted file alive across an operation that may orphan the element
// whose holders are the file's last.
#pragma once

#include "Qmf/CQmfCfgFile.h"

// A file nobody counts (one on the stack, or not yet handed to a reference) is left alone.
class CQmfCfgFileHold
{
public:
    explicit CQmfCfgFileHold(CQmfCfgFile* FileP)
        : m_FileP(FileP && FileP->RefCount() ? FileP : nullptr)
    {
        if (m_FileP) m_FileP->AddRef();
    }
    ~CQmfCfgFileHold()
    {
        if (m_FileP) m_FileP->Release();
    }
    CQmfCfgFileHold(const CQmfCfgFileHold&) = delete;
    CQmfCfgFileHold& operator=(const CQmfCfgFileHold&) = delete;

private:
    CQmfCfgFile* m_FileP;
};
