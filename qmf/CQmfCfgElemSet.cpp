// CQmfCfgElemSet: an ordered set of elements with a cursor that survives removals.
#include "Qmf/CQmfCfgElemSet.h"

#include "Qmf/CQmfCfgFile.h"

int CQmfCfgElemSet::Less::Cmp(const CQmfCfgElement* a, const CQmfCfgName* NameP, uint32_t Ndx)
{
    return QmfCfgNdxNameCmp(a->NdxName().Name.Get(), a->Ndx(), NameP, Ndx);
}

CQmfCfgElemSet::~CQmfCfgElemSet()
{
    Clr();
}

bool CQmfCfgElemSet::Add(CQmfCfgElement* ElemP)
{
    const auto It = m_Elements.insert(m_Elements.end(), ElemP);
    return *It == ElemP;
}

CQmfCfgElement* CQmfCfgElemSet::Get(const CQmfCfgName* NameP, uint32_t Ndx) const
{
    const auto It = m_Elements.find(Key{NameP, Ndx});
    return It == m_Elements.end() ? nullptr : *It;
}

CQmfCfgElement* CQmfCfgElemSet::Get(const CQmfCfgFile* FileP, const char* NameP,
                                    uint32_t Ndx) const
{
    if (!FileP || !NameP) return nullptr;
    const CQmfCfgName* InternedP = FileP->GetName(NameP);
    return InternedP ? Get(InternedP, Ndx) : nullptr;
}

void CQmfCfgElemSet::Erase(Elements::iterator It)
{
    if (It == m_Cursor) ++m_Cursor;
    m_Elements.erase(It);
}

bool CQmfCfgElemSet::Del(const CQmfCfgFile* FileP, const char* NameP, uint32_t Ndx)
{
    CQmfCfgElement* ElemP = Rel(FileP, NameP, Ndx);
    if (!ElemP) return false;
    ElemP->Orphan();
    return true;
}

CQmfCfgElement* CQmfCfgElemSet::Rel(const CQmfCfgFile* FileP, const char* NameP, uint32_t Ndx)
{
    CQmfCfgElement* ElemP = Get(FileP, NameP, Ndx);
    if (ElemP) Rel(ElemP);
    return ElemP;
}

bool CQmfCfgElemSet::Rel(CQmfCfgElement* ElemP)
{
    const auto It = m_Elements.find(ElemP);
    if (It == m_Elements.end() || *It != ElemP) return false;
    Erase(It);
    return true;
}

void CQmfCfgElemSet::RelAll(std::vector<CQmfCfgElement*>* ElemsP)
{
    ElemsP->insert(ElemsP->end(), m_Elements.begin(), m_Elements.end());
    m_Elements.clear();
    m_Cursor = m_Elements.end();
}

void CQmfCfgElemSet::Clr()
{
    std::vector<CQmfCfgElement*> Elems;
    RelAll(&Elems);
    for (CQmfCfgElement* ElemP : Elems) ElemP->Orphan();
}

CQmfCfgElement* CQmfCfgElemSet::First()
{
    m_Cursor = m_Elements.begin();
    return Next();
}

CQmfCfgElement* CQmfCfgElemSet::Next()
{
    if (m_Cursor == m_Elements.end()) return nullptr;
    return *m_Cursor++;
}
