// CQmfCfgImporter: reads the text form into a file, merging into the tree it has.
#pragma once

#include "Qmf/CParser.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

class CQmfCfgFile;
class CQmfCfgNode;
class CQmfCfgValue;

class CQmfCfgImporter
{
public:
    CQmfCfgImporter(CQmfCfgFile* FileP, const char* TextP, size_t Len);
    void Run();

private:
    void ReadHeader();
    // The contents of the root and of every node below it, without recursion.
    void ReadNodes();
    void ReadValue(CQmfCfgNode* NodeP, uint32_t Type, uint32_t LineNum);
    void ReadContent(CQmfCfgValue* ValueP, uint32_t Type);
    std::string_view ReadName(uint32_t* NdxP);

    CQmfCfgFile* m_FileP;
    CParser m_Parser;
};
