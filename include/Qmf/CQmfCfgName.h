// CQmfCfgName: the interned text of one configuration name, kept in a name buffer or a decoded
// image and registered in its file's namespace for as long as it lives.
#pragma once

#include "Qmf/CQmfPoolObj.h"
#include "Qmf/CQmfVRefObj.h"
#include "Qmf/TQmfRef.h"

#include <cstdint>
#include <string_view>

class CNamespace;
class CQmfProcSeg;

class CQmfCfgName : public CQmfPoolObj, public virtual CQmfVRefObj
{
public:
    // SegP holds the text followed by a NUL; the name registers itself in NamespaceP, which
    // must not already hold a name of that text.
    CQmfCfgName(CNamespace* NamespaceP, const TQmfRef<CQmfProcSeg>& SegP, uint32_t Len);
    ~CQmfCfgName() override;
    CQmfCfgName(const CQmfCfgName&) = delete;
    CQmfCfgName& operator=(const CQmfCfgName&) = delete;

    const char* TextP() const { return m_TextP; }
    std::string_view Text() const { return std::string_view(m_TextP, m_Len); }
    uint32_t Len() const { return m_Len; }

    // Position in the sorted name table, assigned when the file is encoded.
    uint32_t TextIndex = 0;

private:
    TQmfRef<CQmfProcSeg> m_SegP;
    const char* m_TextP;
    uint32_t m_Len;
    TQmfRef<CNamespace> m_NamespaceP;
};

// Orders texts as the namespace does: ASCII letters folded to lower case, then byte values.
int QmfCfgNameCmp(std::string_view a, std::string_view b);
