// CQmfCfgEncoder: numbers a file's names and nodes and writes its binary image.
#pragma once

#include <cstdint>
#include <vector>

class CQmfCfgFile;
class CQmfCfgNode;

class CQmfCfgEncoder
{
public:
    // Gives every name its text index in namespace order and every node its depth-first number.
    explicit CQmfCfgEncoder(CQmfCfgFile& File);

    uint32_t Size() const { return m_Size; }
    // Writes exactly Size() bytes.
    void Write(uint8_t* DstP) const;

private:
    void Number();
    void Measure();

    CQmfCfgFile& m_File;
    // In node-number order; the root first.
    std::vector<const CQmfCfgNode*> m_Nodes;
    uint32_t m_ValueCount = 0;
    uint32_t m_Size = 0;
};
