// CQmfCfgElemSet: a treap threaded through the elements, with a cursor that survives removals.
#include "Qmf/CQmfCfgElemSet.h"

#include "Qmf/CQmfCfgFile.h"

#include <random>

namespace {
int Compare(const CQmfCfgElement* ElemP, const CQmfCfgName* NameP, uint32_t Ndx)
{
    // Names are interned, so one name object means one text: only the indexes can differ.
    const CQmfCfgName* HereP = ElemP->NdxName().Name.Get();
    if (HereP == NameP) return ElemP->Ndx() < Ndx ? -1 : ElemP->Ndx() > Ndx ? 1 : 0;
    return QmfCfgNdxNameCmp(HereP, ElemP->Ndx(), NameP, Ndx);
}

uint64_t Secret()
{
    static const uint64_t Value = [] {
        std::random_device Source;
        return (uint64_t{Source()} << 32) | Source();
    }();
    return Value;
}
} // namespace

uint32_t CQmfCfgElemSet::PriorityOf(const CQmfCfgElement* ElemP)
{
    // A 64-bit finaliser over the address, keyed so that priorities cannot be foreseen.
    uint64_t X = reinterpret_cast<uintptr_t>(ElemP) ^ Secret();
    X = (X ^ (X >> 33)) * 0xFF51AFD7ED558CCDull;
    X = (X ^ (X >> 33)) * 0xC4CEB9FE1A85EC53ull;
    return static_cast<uint32_t>(X ^ (X >> 33));
}

CQmfCfgElemSet::~CQmfCfgElemSet()
{
    Clr();
}

CQmfCfgElement* CQmfCfgElemSet::Leftmost(CQmfCfgElement* ElemP)
{
    if (ElemP)
        while (ElemP->m_TreeLeftP)
            ElemP = ElemP->m_TreeLeftP;
    return ElemP;
}

CQmfCfgElement* CQmfCfgElemSet::Successor(CQmfCfgElement* ElemP)
{
    if (ElemP->m_TreeRightP) return Leftmost(ElemP->m_TreeRightP);
    while (ElemP->m_TreeUpP && ElemP->m_TreeUpP->m_TreeRightP == ElemP)
        ElemP = ElemP->m_TreeUpP;
    return ElemP->m_TreeUpP;
}

CQmfCfgElement* CQmfCfgElemSet::Predecessor(CQmfCfgElement* ElemP)
{
    if (ElemP->m_TreeLeftP) {
        ElemP = ElemP->m_TreeLeftP;
        while (ElemP->m_TreeRightP)
            ElemP = ElemP->m_TreeRightP;
        return ElemP;
    }
    while (ElemP->m_TreeUpP && ElemP->m_TreeUpP->m_TreeLeftP == ElemP)
        ElemP = ElemP->m_TreeUpP;
    return ElemP->m_TreeUpP;
}

// Input that arrives in order (images, sorted text) is appended after the last element without
// a search.
CQmfCfgElemSet::Slot CQmfCfgElemSet::Locate(const CQmfCfgName* NameP, uint32_t Ndx) const
{
    if (!m_LastP) return {nullptr, nullptr, true};
    if (Compare(m_LastP, NameP, Ndx) < 0) return {nullptr, m_LastP, false};
    CQmfCfgElement* AtP = m_RootP;
    for (;;) {
        const int Cmp = Compare(AtP, NameP, Ndx);
        if (Cmp == 0) return {AtP, nullptr, false};
        CQmfCfgElement* NextP = Cmp > 0 ? AtP->m_TreeLeftP : AtP->m_TreeRightP;
        if (!NextP) return {nullptr, AtP, Cmp > 0};
        AtP = NextP;
    }
}

void CQmfCfgElemSet::Replace(CQmfCfgElement* OldP, CQmfCfgElement* NewP)
{
    CQmfCfgElement* UpP = OldP->m_TreeUpP;
    if (!UpP)
        m_RootP = NewP;
    else if (UpP->m_TreeLeftP == OldP)
        UpP->m_TreeLeftP = NewP;
    else
        UpP->m_TreeRightP = NewP;
    if (NewP) NewP->m_TreeUpP = UpP;
}

// Rotates ElemP above its tree parent, keeping the order.
void CQmfCfgElemSet::RotateUp(CQmfCfgElement* ElemP)
{
    CQmfCfgElement* UpP = ElemP->m_TreeUpP;
    Replace(UpP, ElemP);
    if (UpP->m_TreeLeftP == ElemP) {
        UpP->m_TreeLeftP = ElemP->m_TreeRightP;
        if (UpP->m_TreeLeftP) UpP->m_TreeLeftP->m_TreeUpP = UpP;
        ElemP->m_TreeRightP = UpP;
    } else {
        UpP->m_TreeRightP = ElemP->m_TreeLeftP;
        if (UpP->m_TreeRightP) UpP->m_TreeRightP->m_TreeUpP = UpP;
        ElemP->m_TreeLeftP = UpP;
    }
    UpP->m_TreeUpP = ElemP;
}

void CQmfCfgElemSet::Link(CQmfCfgElement* ElemP, const Slot& Where)
{
    Place(ElemP, Where, PriorityOf(ElemP));
}

// A run of elements appended in order takes as priority the number of trailing zero bits of its
// position in the set: the run then forms a balanced tree of its own, with few rotations that
// follow a fixed pattern, and these low priorities keep it below elements linked with random
// ones.
void CQmfCfgElemSet::Append(CQmfCfgElement* ElemP)
{
    const auto Position = static_cast<uint32_t>(m_Count + 1);
    Place(ElemP, Slot{nullptr, m_LastP, false},
          Position ? static_cast<uint32_t>(__builtin_ctz(Position)) : 32);
}

void CQmfCfgElemSet::Place(CQmfCfgElement* ElemP, const Slot& Where, uint32_t Priority)
{
    ElemP->m_TreeLeftP = ElemP->m_TreeRightP = nullptr;
    ElemP->m_TreeUpP = Where.UpP;
    ElemP->m_TreePriority = Priority;
    if (!Where.UpP)
        m_RootP = ElemP;
    else if (Where.Left)
        Where.UpP->m_TreeLeftP = ElemP;
    else
        Where.UpP->m_TreeRightP = ElemP;
    if (!m_LastP || (Where.UpP == m_LastP && !Where.Left)) m_LastP = ElemP;
    while (ElemP->m_TreeUpP && ElemP->m_TreeUpP->m_TreePriority < ElemP->m_TreePriority)
        RotateUp(ElemP);
    ++m_Count;
}

// Rotates the element down until it is a leaf, then cuts it off.
void CQmfCfgElemSet::Unlink(CQmfCfgElement* ElemP)
{
    if (m_CursorP == ElemP) m_CursorP = Successor(ElemP);
    if (m_LastP == ElemP) m_LastP = Predecessor(ElemP);
    while (ElemP->m_TreeLeftP || ElemP->m_TreeRightP) {
        CQmfCfgElement* LeftP = ElemP->m_TreeLeftP;
        CQmfCfgElement* RightP = ElemP->m_TreeRightP;
        RotateUp(!RightP || (LeftP && LeftP->m_TreePriority > RightP->m_TreePriority) ? LeftP
                                                                                      : RightP);
    }
    Replace(ElemP, nullptr);
    ElemP->m_TreeUpP = nullptr;
    --m_Count;
}

bool CQmfCfgElemSet::Add(CQmfCfgElement* ElemP)
{
    const Slot Where = Locate(ElemP->NdxName().Name.Get(), ElemP->Ndx());
    if (Where.FoundP) return false;
    Link(ElemP, Where);
    return true;
}

CQmfCfgElement* CQmfCfgElemSet::Get(const CQmfCfgName* NameP, uint32_t Ndx) const
{
    return Locate(NameP, Ndx).FoundP;
}

CQmfCfgElement* CQmfCfgElemSet::Get(const CQmfCfgFile* FileP, const char* NameP, uint32_t Ndx) const
{
    if (!FileP || !NameP) return nullptr;
    const CQmfCfgName* InternedP = FileP->GetName(NameP);
    return InternedP ? Get(InternedP, Ndx) : nullptr;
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
    if (ElemP) Unlink(ElemP);
    return ElemP;
}

bool CQmfCfgElemSet::Rel(CQmfCfgElement* ElemP)
{
    if (Get(ElemP->NdxName().Name.Get(), ElemP->Ndx()) != ElemP) return false;
    Unlink(ElemP);
    return true;
}

// Takes the tree apart from the root down: every element leaves with its links cleared.
void CQmfCfgElemSet::RelAll(std::vector<CQmfCfgElement*>* ElemsP)
{
    const size_t Start = ElemsP->size();
    if (m_RootP) ElemsP->push_back(m_RootP);
    for (size_t i = Start; i < ElemsP->size(); ++i) {
        CQmfCfgElement* ElemP = (*ElemsP)[i];
        if (ElemP->m_TreeLeftP) ElemsP->push_back(ElemP->m_TreeLeftP);
        if (ElemP->m_TreeRightP) ElemsP->push_back(ElemP->m_TreeRightP);
        ElemP->m_TreeUpP = ElemP->m_TreeLeftP = ElemP->m_TreeRightP = nullptr;
    }
    m_RootP = m_LastP = m_CursorP = nullptr;
    m_Count = 0;
}

void CQmfCfgElemSet::Clr()
{
    if (!m_RootP) return;
    std::vector<CQmfCfgElement*> Elems;
    Elems.reserve(m_Count);
    RelAll(&Elems);
    for (CQmfCfgElement* ElemP : Elems)
        ElemP->Orphan();
}

CQmfCfgElement* CQmfCfgElemSet::First()
{
    m_CursorP = Leftmost(m_RootP);
    return Next();
}

CQmfCfgElement* CQmfCfgElemSet::Next()
{
    CQmfCfgElement* ElemP = m_CursorP;
    if (ElemP) m_CursorP = Successor(ElemP);
    return ElemP;
}
