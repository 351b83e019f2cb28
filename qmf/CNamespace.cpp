// CNamespace: registration and lookup of a file's names.
#include "Qmf/CNamespace.h"

#include "Qmf/QmfAssert.h"

// Keeps a file's names in a set searched by text or by name object; Register and Unregister assert
// that a name enters once and leaves as itself.
CQmfCfgName* CNamespace::Find(std::string_view Text) const
{
    const auto It = m_Names.find(Text);
    return It == m_Names.end() ? nullptr : *It;
}

void CNamespace::Register(CQmfCfgName* NameP)
{
    const bool Added = m_Names.insert(NameP).second;
    QMF_ASSERT(Added);
}

void CNamespace::Unregister(CQmfCfgName* NameP)
{
    const auto It = m_Names.find(NameP);
    QMF_ASSERT(It != m_Names.end() && *It == NameP);
    m_Names.erase(It);
}
