// CQmfCfgDecoder: reads a binary image into a file, merging into the tree it has, and leaves
// names, strings and binaries in the image buffer.
#pragma once

#include "Qmf/TQmfRef.h"
#include "qmf/CQmfCfgImageFormat.h"

#include <cstdint>
#include <vector>

class CQmfCfgFile;
class CQmfCfgName;
class CQmfCfgNode;
class CQmfCfgValue;
class CQmfProcBuf;
class CQmfProcSeg;

class CQmfCfgDecoder
{
public:
    CQmfCfgDecoder(CQmfCfgFile* FileP, const TQmfRef<CQmfProcBuf>& BufP);
    void Run();

private:
    void Header();
    void Names();
    void Nodes();
    void Values();
    void Content(CQmfCfgValue* ValueP, uint32_t Type);
    uint32_t Exp() { return m_In.Exp(QmfRc::InvalidFormat, "Invalid format"); }
    // Fails unless Count records of at least MinSize bytes each can follow.
    void CheckCount(uint32_t Count, uint32_t MinSize) const;

    CQmfCfgFile* m_FileP;
    TQmfRef<CQmfProcBuf> m_BufP;
    CQmfCfgImageReader m_In;
    TQmfRef<CQmfProcSeg> m_ImageP;
    uint32_t m_NameCount = 0;
    uint32_t m_NodeCount = 0;
    uint32_t m_ValueCount = 0;
    uint32_t m_FileNameIndex = 0;
    std::vector<TQmfRef<CQmfCfgName>> m_Names;
    std::vector<CQmfCfgNode*> m_NodeArray;
    std::vector<uint32_t> m_Depths;
};
