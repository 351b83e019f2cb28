// CQmfCfgName and the case-insensitive order of names.
#include "Qmf/CQmfCfgName.h"

#include "Qmf/CNamespace.h"
#include "Qmf/CQmfProcBuf.h"
#include "Qmf/QmfString.h"

#include <algorithm>

// Orders names by their lower-cased bytes and then by length, and keeps each name object
// registered with its namespace from construction to destruction.
int QmfCfgNameCmp(std::string_view a, std::string_view b)
{
    const size_t Len = std::min(a.size(), b.size());
    for (size_t i = 0; i < Len; ++i) {
        // Through unsigned char, bytes from 0x80 up sort after ASCII even where char is signed.
        const auto Ca = static_cast<unsigned char>(QmfAsciiLower(a[i]));
        const auto Cb = static_cast<unsigned char>(QmfAsciiLower(b[i]));
        if (Ca != Cb) return int{Ca} - int{Cb};
    }
    // A prefix sorts first: "ab" before "abc".
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

CQmfCfgName::CQmfCfgName(CNamespace* NamespaceP, const TQmfRef<CQmfProcSeg>& SegP, uint32_t Len)
    : m_SegP(SegP), m_TextP(reinterpret_cast<const char*>(SegP->DataP())), m_Len(Len),
      m_NamespaceP(NamespaceP)
{
    m_NamespaceP->Register(this);
}

CQmfCfgName::~CQmfCfgName()
{
    m_NamespaceP->Unregister(this);
}
