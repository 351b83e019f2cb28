// CQmfCfgElemSet: the children or the values of a node, kept in order of name (without regard
// to case) and index, with one iteration cursor.
#pragma once

#include "Qmf/CQmfCfgElement.h"
#include "Qmf/CQmfPoolObj.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

class CQmfCfgFile;

// The elements themselves are the nodes of a search tree (a treap with priorities drawn from
// the element addresses and a per-process secret), so a set allocates nothing: expected
// logarithmic depth whatever order the names arrive in, and appending in order is constant time.
class CQmfCfgElemSet : public CQmfPoolObj
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = CQmfCfgElement*;
        using difference_type = std::ptrdiff_t;
        using pointer = CQmfCfgElement* const*;
        using reference = CQmfCfgElement* const&;

        explicit const_iterator(CQmfCfgElement* ElemP = nullptr) : m_ElemP(ElemP) {}
        reference operator*() const { return m_ElemP; }
        const_iterator& operator++()
        {
            m_ElemP = Successor(m_ElemP);
            return *this;
        }
        const_iterator operator++(int)
        {
            const const_iterator Old = *this;
            ++*this;
            return Old;
        }
        bool operator==(const const_iterator& Other) const { return m_ElemP == Other.m_ElemP; }
        bool operator!=(const const_iterator& Other) const { return m_ElemP != Other.m_ElemP; }

    private:
        CQmfCfgElement* m_ElemP;
    };

    CQmfCfgElemSet() = default;
    ~CQmfCfgElemSet() override;
    CQmfCfgElemSet(const CQmfCfgElemSet&) = delete;
    CQmfCfgElemSet& operator=(const CQmfCfgElemSet&) = delete;

    // False (and nothing added) when an element of that name and index is present.
    bool Add(CQmfCfgElement* ElemP);
    CQmfCfgElement* Get(const CQmfCfgName* NameP, uint32_t Ndx) const;
    // Looks the name up in the file's namespace without interning it.
    CQmfCfgElement* Get(const CQmfCfgFile* FileP, const char* NameP, uint32_t Ndx) const;
    // Removes the element and orphans it; false when there is none.
    bool Del(const CQmfCfgFile* FileP, const char* NameP, uint32_t Ndx);
    // Removes the element without orphaning it and returns it, or null.
    CQmfCfgElement* Rel(const CQmfCfgFile* FileP, const char* NameP, uint32_t Ndx);
    // False when the element is not in this set.
    bool Rel(CQmfCfgElement* ElemP);
    // Removes every element without orphaning it, appending it to ElemsP.
    void RelAll(std::vector<CQmfCfgElement*>* ElemsP);
    // Orphans and removes every element.
    void Clr();
    size_t Cnt() const { return m_Count; }

    // The first element, then each following one, then null. Removing the element the cursor
    // stands on moves the cursor on.
    CQmfCfgElement* First();
    CQmfCfgElement* Next();

    // The element of that name and index, made by Make() and added when absent.
    template <typename MakeFn>
    CQmfCfgElement* FindOrAdd(const CQmfCfgName* NameP, uint32_t Ndx, MakeFn Make)
    {
        Slot Where = Locate(NameP, Ndx);
        if (Where.FoundP) return Where.FoundP;
        CQmfCfgElement* ElemP = Make();
        Link(ElemP, Where);
        return ElemP;
    }

    const_iterator begin() const { return const_iterator(Leftmost(m_RootP)); }
    const_iterator end() const { return const_iterator(); }

private:
    friend class CQmfCfgNode;

    // Where a key is, or where it would be linked.
    struct Slot
    {
        CQmfCfgElement* FoundP;
        CQmfCfgElement* UpP;
        bool Left;
    };

    static CQmfCfgElement* Leftmost(CQmfCfgElement* ElemP);
    static CQmfCfgElement* Successor(CQmfCfgElement* ElemP);
    static CQmfCfgElement* Predecessor(CQmfCfgElement* ElemP);
    static uint32_t PriorityOf(const CQmfCfgElement* ElemP);

    Slot Locate(const CQmfCfgName* NameP, uint32_t Ndx) const;
    void Link(CQmfCfgElement* ElemP, const Slot& Where);
    // Links ElemP behind the last element; its name and index sort after every element here.
    void Append(CQmfCfgElement* ElemP);
    void Place(CQmfCfgElement* ElemP, const Slot& Where, uint32_t Priority);
    void Unlink(CQmfCfgElement* ElemP);
    void Replace(CQmfCfgElement* OldP, CQmfCfgElement* NewP);
    void RotateUp(CQmfCfgElement* ElemP);

    CQmfCfgElement* m_RootP = nullptr;
    CQmfCfgElement* m_LastP = nullptr;
    CQmfCfgElement* m_CursorP = nullptr;
    size_t m_Count = 0;
};
