// CQmfCfgElement: the base of configuration nodes and values, with its element name, its place
// in the tree and its own count of outside holders.
#pragma once

#include "Qmf/CQmfCfgNdxName.h"
#include "Qmf/CQmfPoolObj.h"

#include <cstddef>
#include <cstdint>

class CQmfCfgFile;
class CQmfCfgNode;

class CQmfCfgElement : public CQmfPoolObj
{
public:
    CQmfCfgElement(const CQmfCfgElement&) = delete;
    CQmfCfgElement& operator=(const CQmfCfgElement&) = delete;

    // Elements are cut from blocks of their file's pool, several to a block; a block goes back
    // to the pool when its last element is deleted.
    static void* operator new(size_t Size, CQmfCfgFile* FileP);
    static void operator delete(void* ElemP) noexcept;
    static void operator delete(void* ElemP, CQmfCfgFile* FileP) noexcept;

    // Outside holders (TQmfRef, the public wrappers). The first holder also holds the file, so a
    // file lives while any of its elements is held; the last release of an orphan deletes it,
    // and so does the last release of a node that is out of the tree (detached, not the root).
    void AddRef() const;
    void Release() const;
    uint32_t RefCount() const { return __atomic_load_n(&m_RefCount, __ATOMIC_SEQ_CST); }

    // Detaches the element from its file (a node: with everything below it). An element nobody
    // holds is deleted at once; a held one keeps its name, index and content until its last
    // release.
    virtual void Orphan();

    bool IsOrphan() const { return m_CfgFileP == nullptr; }
    CQmfCfgFile* FileP() const { return m_CfgFileP; }
    CQmfCfgNode* ParentP() const { return m_ParentP; }
    const CQmfCfgNdxName& NdxName() const { return m_NdxName; }
    // Null for the root.
    const char* NameP() const;
    uint32_t Ndx() const { return m_NdxName.Ndx; }
    uint32_t LineNum() const { return m_LineNum; }
    void SetLineNum(uint32_t LineNum) { m_LineNum = LineNum; }

protected:
    CQmfCfgElement(CQmfCfgFile* FileP, const TQmfRef<CQmfCfgName>& NameP, uint32_t Ndx,
                   uint32_t LineNum)
        : m_NdxName(NameP, Ndx), m_CfgFileP(FileP), m_LineNum(LineNum)
    {
    }
    ~CQmfCfgElement() override = default;

    // Orphans the element itself; a node's Orphan has emptied its sets before.
    void OrphanSelf();

private:
    friend class CQmfCfgNode;
    friend class CQmfCfgElemSet;

    // The element's place in its set's search tree.
    CQmfCfgElement* m_TreeUpP = nullptr;
    CQmfCfgElement* m_TreeLeftP = nullptr;
    CQmfCfgElement* m_TreeRightP = nullptr;

    CQmfCfgNdxName m_NdxName;
    CQmfCfgFile* m_CfgFileP;
    CQmfCfgNode* m_ParentP = nullptr;
    mutable uint32_t m_RefCount = 0;
    uint32_t m_LineNum;
    // Last, so that a derived class's first 32-bit field fills the space behind it.
    uint32_t m_TreePriority = 0;
};
