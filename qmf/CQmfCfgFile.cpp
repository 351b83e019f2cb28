// CQmfCfgFile: construction and destruction, name interning and the header fields.
#include "Qmf/CQmfCfgFile.h"

#include "Qmf/CNamespace.h"
#include "Qmf/CQmfParseException.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/CQmfProcBuf.h"
#include "Qmf/QmfAssert.h"
#include "Qmf/QmfResultCodes.h"
#include "qmf/CQmfCfgSlab.h"

#include <cstring>
#include <new>
#include <string>

namespace {
// Room in each shared name buffer; a name too long for one gets a buffer of its own in AddName.
constexpr uint32_t kNameBufSize = 16384;
constexpr uint32_t kNameAlign = 16;

// A null result from Create becomes std::bad_alloc, so callers never have to test the reference.
TQmfRef<CQmfProcBuf> NewNameBuf(uint32_t Size = kNameBufSize)
{
    TQmfRef<CQmfProcBuf> BufP = CQmfProcBuf::Create(Size);
    if (!BufP) throw std::bad_alloc();
    BufP->Used(0);
    return BufP;
}
} // namespace

CQmfCfgFile::CQmfCfgFile(const char* NameP, uint32_t License, uint32_t Version,
                         uint32_t DataVersion, CQmfPool* PoolP)
    : m_PoolP(PoolP ? TQmfRef<CQmfPool>(PoolP) : QmfCreateMallocPool(0)),
      m_NamespaceP(new (m_PoolP.Get()) CNamespace), m_NameBufP(NewNameBuf()), m_Version(Version),
      m_License(License), m_DataVersion(DataVersion)
{
    // The root is constructed directly because CQmfCfgNode::New refuses an element without a name.
    m_RootP = new (this) CQmfCfgNode(this, nullptr, 0, 0);
    try {
        SetName(NameP);
    } catch (...) {
        // The object is unfinished when SetName throws, so its destructor does not run and its two
        // steps are repeated here.
        m_RootP->Orphan();
        CQmfCfgSlab::Close(&m_SlabP);
        throw;
    }
}

CQmfCfgFile::CQmfCfgFile(const char* FileNameP, CQmfPool* PoolP)
    : CQmfCfgFile(nullptr, 0, 0, 0, PoolP)
{
    // The delegated constructor has finished, so a failed import runs the destructor.
    Import(FileNameP);
}

CQmfCfgFile::~CQmfCfgFile()
{
    m_RootP->Orphan();
    // A closed slab returns to the pool once no element in it is left, so elements still held
    // elsewhere keep their memory.
    CQmfCfgSlab::Close(&m_SlabP);
}

TQmfRef<CQmfPool> CQmfCfgFile::PoolP() const
{
    return m_PoolP;
}

CQmfCfgName* CQmfCfgFile::GetName(std::string_view Text) const
{
    return m_NamespaceP->Find(Text);
}

CQmfCfgName* CQmfCfgFile::GetName(const char* TextP) const
{
    return TextP ? GetName(std::string_view(TextP)) : nullptr;
}

TQmfRef<CQmfCfgName> CQmfCfgFile::AddName(const char* TextP)
{
    if (!TextP) return nullptr;
    return AddName(std::string_view(TextP));
}

TQmfRef<CQmfCfgName> CQmfCfgFile::AddName(std::string_view Text)
{
    if (CQmfCfgName* FoundP = m_NamespaceP->Find(Text)) return FoundP;
    // The limit keeps the 32-bit sums below from wrapping.
    if (Text.size() > UINT32_MAX / 2) throw std::bad_alloc();
    // Text need not end in a NUL, but Len + 1 bytes are appended, so the copy supplies it.
    const std::string Copy(Text);
    const auto Len = static_cast<uint32_t>(Copy.size());
    TQmfRef<CQmfProcBuf> BufP = m_NameBufP;
    uint32_t Off = BufP->Append(Copy.c_str(), Len + 1, kNameAlign);
    if (Off == CQmfProcBuf::NoRoom) {
        // Appending aligns the address, pads the length and leaves the last byte free.
        const uint32_t Need = Len + 1 + 2 * kNameAlign;
        // A long name does not displace the shared buffer, whose remaining room still serves short
        // names. With Len 100, Need is 133 and a new shared buffer takes over; with Len 20000,
        // Need is 20033 and the buffer serves this name alone.
        const bool Shared = Need <= kNameBufSize;
        BufP = NewNameBuf(Shared ? kNameBufSize : Need);
        if (Shared) m_NameBufP = BufP;
        Off = BufP->Append(Copy.c_str(), Len + 1, kNameAlign);
        QMF_ASSERT(Off != CQmfProcBuf::NoRoom);
    }
    TQmfRef<CQmfProcSeg> SegP = new (m_PoolP.Get()) CQmfProcSeg(BufP, Off, Len + 1);
    return new (m_PoolP.Get()) CQmfCfgName(m_NamespaceP.Get(), SegP, Len);
}

// Makes a name over text already in BufP, without copying. The byte at Off + Len must be a NUL,
// since the segment spans Len + 1 bytes.
TQmfRef<CQmfCfgName> CQmfCfgFile::AddName(const TQmfRef<CQmfProcBuf>& BufP, uint32_t Off,
                                          uint32_t Len)
{
    const char* TextP = reinterpret_cast<const char*>(BufP->DataP()) + Off;
    if (CQmfCfgName* FoundP = m_NamespaceP->Find(std::string_view(TextP, Len))) return FoundP;
    TQmfRef<CQmfProcSeg> SegP = new (m_PoolP.Get()) CQmfProcSeg(BufP, Off, Len + 1);
    return new (m_PoolP.Get()) CQmfCfgName(m_NamespaceP.Get(), SegP, Len);
}

void CQmfCfgFile::SetName(const char* NameP)
{
    // Null and empty text both clear the name, so GetNameP then returns null.
    m_Name = (NameP && *NameP) ? AddName(NameP) : nullptr;
}

const char* CQmfCfgFile::GetNameP() const
{
    return m_Name ? m_Name->TextP() : nullptr;
}
