// CQmfCfgExporter: writes a file's header and tree in the text form, sorted by element name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

class CQmfCfgFile;
class CQmfCfgNode;
class CQmfCfgValue;

class CQmfCfgExporter
{
public:
    // Into OutP; with f, the text goes on to the stream whenever the work area fills.
    CQmfCfgExporter(std::string* OutP, std::FILE* f);
    void Run(const CQmfCfgFile& File);

private:
    void Header(const CQmfCfgFile& File);
    // The tree below the root, without recursion.
    void Nodes(const CQmfCfgNode* RootP);
    void Values(const CQmfCfgNode* NodeP, uint32_t Level);
    void Value(const CQmfCfgValue* ValueP, uint32_t Level);
    void Binary(const uint8_t* DataP, uint32_t Len, uint32_t Level);

    void Put(std::string_view Text) { m_Out.append(Text.data(), Text.size()); }
    void PutIndent(uint32_t Level);
    void PutU32(uint32_t Val);
    void PutI32(int32_t Val);
    void PutDouble(double Val);
    void PutElementName(const char* NameP, uint32_t Ndx);
    void PutEscaped(const char* TextP, uint32_t Len);
    void Flush(bool Always);

    std::string& m_Out;
    std::FILE* m_File;
};
