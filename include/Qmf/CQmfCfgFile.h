// CQmfCfgFile: one configuration file, a header and a tree of named nodes and typed values,
// read and written as text and as a binary image in a file or a process buffer.
#pragma once

#include "Qmf/CQmfCfgNode.h"
#include "Qmf/CQmfVRefObj.h"
#include "Qmf/TQmfRef.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

class CNamespace;
class CQmfCfgName;
class CQmfPool;
class CQmfCfgSlab;
class CQmfProcBuf;

// Deepest node level (the root's children are level 1) that the text and image readers accept.
constexpr uint32_t QmfCfgMaxDepth = 1000;
// The most bytes of a string value and of a binary value that Export writes; longer ones are cut.
constexpr uint32_t QmfCfgMaxStringText = 8190;
constexpr uint32_t QmfCfgMaxBinaryText = 32768;

// Errors are thrown as CQmfParseException. A file is used by one thread at a time.
class CQmfCfgFile : public virtual CQmfVRefObj
{
public:
    // Reads the text file FileNameP. Without a pool the file makes its own.
    CQmfCfgFile(const char* FileNameP, CQmfPool* PoolP = nullptr);
    // An empty file with that header (MinReadGroup and MinWriteGroup 0); NameP may be null.
    CQmfCfgFile(const char* NameP, uint32_t License, uint32_t Version, uint32_t DataVersion,
                CQmfPool* PoolP = nullptr);
    ~CQmfCfgFile() override;
    CQmfCfgFile(const CQmfCfgFile&) = delete;
    CQmfCfgFile& operator=(const CQmfCfgFile&) = delete;

    // Text form. Reading merges into the tree: elements already present are reused and values
    // read again are overwritten; a failed read keeps what it read.
    void Import(const char* FileNameP);
    void Import(std::FILE* f);
    void ImportText(const char* TextP, size_t Len);
    void Export(const char* FileNameP, bool Overwrite);
    void Export(std::FILE* f);
    void ExportText(std::string* TextP);

    // Binary image, in a file, a heap buffer or a named shared-memory buffer (owner-only).
    void Encode(const char* FileNameP, bool Overwrite);
    void Encode(TQmfRef<CQmfProcBuf>* BufPP);
    void Encode(TQmfRef<CQmfProcBuf>* BufPP, const char* NameP);
    // Decoding merges like importing. Names, strings and binaries stay in the image buffer,
    // which lives as long as any of them.
    void Decode(const char* FileNameP);
    void Decode(const TQmfRef<CQmfProcBuf>& BufP);
    uint32_t EncSize();

    CQmfCfgNode* Root() const { return m_RootP; }
    TQmfRef<CQmfPool> PoolP() const;
    // The same without taking a reference.
    CQmfPool* Pool() const { return m_PoolP.Get(); }

    // Finds or interns a name; names differing only in case are one name. A name too long for
    // the shared name buffers gets a buffer of its own.
    TQmfRef<CQmfCfgName> AddName(const char* TextP);
    TQmfRef<CQmfCfgName> AddName(std::string_view Text);
    // Null when the name is unknown.
    CQmfCfgName* GetName(const char* TextP) const;
    CQmfCfgName* GetName(std::string_view Text) const;
    // Finds or interns a name whose text (Len bytes and a NUL) lies in BufP at Off.
    TQmfRef<CQmfCfgName> AddName(const TQmfRef<CQmfProcBuf>& BufP, uint32_t Off, uint32_t Len);
    const CNamespace& Namespace() const { return *m_NamespaceP; }

    // A null or empty name clears it.
    void SetName(const char* NameP);
    // Null when the file has no name.
    const char* GetNameP() const;
    void SetVersion(uint32_t Val) { m_Version = Val; }
    uint32_t GetVersion() const { return m_Version; }
    void SetDataVersion(uint32_t Val) { m_DataVersion = Val; }
    uint32_t GetDataVersion() const { return m_DataVersion; }
    void SetLicense(uint32_t Val) { m_License = Val; }
    uint32_t GetLicense() const { return m_License; }
    void SetMinReadGroup(uint32_t Val) { m_MinReadGroup = Val; }
    uint32_t GetMinReadGroup() const { return m_MinReadGroup; }
    void SetMinWriteGroup(uint32_t Val) { m_MinWriteGroup = Val; }
    uint32_t GetMinWriteGroup() const { return m_MinWriteGroup; }

private:
    friend class CQmfCfgElement;
    friend class CQmfCfgImporter;
    friend class CQmfCfgDecoder;
    friend class CQmfCfgEncoder;

    TQmfRef<CQmfPool> m_PoolP;
    TQmfRef<CNamespace> m_NamespaceP;
    CQmfCfgNode* m_RootP = nullptr;
    TQmfRef<CQmfProcBuf> m_NameBufP;
    // The block new elements are cut from.
    CQmfCfgSlab* m_SlabP = nullptr;
    TQmfRef<CQmfCfgName> m_Name;
    uint32_t m_Version = 0;
    uint32_t m_License = 0;
    uint32_t m_DataVersion = 0;
    uint32_t m_MinReadGroup = 0;
    uint32_t m_MinWriteGroup = 0;
};
