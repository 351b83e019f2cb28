// CQmfCfgElemSet: the children or the values of a node, kept in order of name (without regard
// to case) and index, with one iteration cursor.
#pragma once

#include "Qmf/CQmfCfgElement.h"
#include "Qmf/CQmfPoolObj.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <set>
#include <vector>

class CQmfCfgFile;

class CQmfCfgElemSet : public CQmfPoolObj
{
    struct Key
    {
        const CQmfCfgName* NameP;
        uint32_t Ndx;
    };
    struct Less
    {
        using is_transparent = void;
        bool operator()(const CQmfCfgElement* a, const CQmfCfgElement* b) const
        {
            return Cmp(a, b->NdxName().Name.Get(), b->Ndx()) < 0;
        }
        bool operator()(const CQmfCfgElement* a, const Key& b) const
        {
            return Cmp(a, b.NameP, b.Ndx) < 0;
        }
        bool operator()(const Key& a, const CQmfCfgElement* b) const
        {
            return Cmp(b, a.NameP, a.Ndx) > 0;
        }
        static int Cmp(const CQmfCfgElement* a, const CQmfCfgName* NameP, uint32_t Ndx);
    };
    using Elements = std::set<CQmfCfgElement*, Less>;

public:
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
    bool Rel(CQmfCfgElement* ElemP);
    // Removes every element without orphaning it, appending it to ElemsP.
    void RelAll(std::vector<CQmfCfgElement*>* ElemsP);
    // Orphans and removes every element.
    void Clr();
    size_t Cnt() const { return m_Elements.size(); }

    // The first element, then each following one, then null. Removing the element the cursor
    // stands on moves the cursor on.
    CQmfCfgElement* First();
    CQmfCfgElement* Next();

    // The element of that name and index, made by Make() and added when absent. Input that
    // arrives in order (images, sorted text) is appended without a search.
    template <typename MakeFn>
    CQmfCfgElement* FindOrAdd(const CQmfCfgName* NameP, uint32_t Ndx, MakeFn Make)
    {
        const Key K{NameP, Ndx};
        auto Hint = m_Elements.end();
        if (!m_Elements.empty() && !Less()(*std::prev(Hint), K)) {
            Hint = m_Elements.lower_bound(K);
            if (Hint != m_Elements.end() && !Less()(K, *Hint)) return *Hint;
        }
        CQmfCfgElement* ElemP = Make();
        try {
            m_Elements.insert(Hint, ElemP);
        } catch (...) {
            ElemP->Orphan();
            throw;
        }
        return ElemP;
    }

    Elements::const_iterator begin() const { return m_Elements.begin(); }
    Elements::const_iterator end() const { return m_Elements.end(); }
    Elements::const_reverse_iterator rbegin() const { return m_Elements.rbegin(); }
    Elements::const_reverse_iterator rend() const { return m_Elements.rend(); }

private:
    void Erase(Elements::iterator It);

    Elements m_Elements;
    Elements::iterator m_Cursor = m_Elements.end();
};
