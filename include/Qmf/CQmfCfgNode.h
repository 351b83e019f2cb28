// CQmfCfgNode: a configuration node, holding child nodes and values in name-and-index order.
#pragma once

#include "Qmf/CQmfCfgElemSet.h"
#include "Qmf/CQmfCfgElement.h"
#include "Qmf/TQmfRef.h"

#include <cstddef>
#include <cstdint>

class CQmfCfgValue;

class CQmfCfgNode : public CQmfCfgElement
{
public:
    // A parentless node of FileP, allocated from the file's pool; AddChild(NodeP) attaches it.
    // Dropping the last reference to a node that was never attached ends it.
    static TQmfRef<CQmfCfgNode> New(CQmfCfgFile* FileP, const TQmfRef<CQmfCfgName>& NameP,
                                    uint32_t Ndx, uint32_t LineNum = 0);

    // The child of that name and index, created if absent; null on an orphaned node or for a
    // null name.
    CQmfCfgNode* AddChild(const char* NameP, uint32_t Ndx = 0, uint32_t LineNum = 0);
    CQmfCfgNode* AddChild(const TQmfRef<CQmfCfgName>& NameP, uint32_t Ndx, uint32_t LineNum);
    // Attaches a node of this file as a child, taking it from its former parent with its own
    // children and values. Refused (null): a node of another file, an orphan, the root, this
    // node or one above it, or a name and index already taken by another child.
    CQmfCfgNode* AddChild(CQmfCfgNode* NodeP);
    CQmfCfgNode* GetChild(const char* NameP, uint32_t Ndx = 0) const;
    // Removes the child and orphans it with everything below it; false when there is none.
    bool DelChild(const char* NameP, uint32_t Ndx = 0);
    // Removes the child without orphaning it; it stays in the file, with what is below it,
    // until it is attached again or its last holder lets go. Null when there is none.
    TQmfRef<CQmfCfgNode> RelChild(const char* NameP, uint32_t Ndx = 0);
    CQmfCfgNode* FirstChild();
    CQmfCfgNode* NextChild();
    size_t ChildCount() const { return m_Children.Cnt(); }

    // The value of that name and index, created without a type if absent; null on an orphaned
    // node or for a null name.
    CQmfCfgValue* AddValue(const char* NameP, uint32_t Ndx = 0, uint32_t LineNum = 0);
    CQmfCfgValue* AddValue(const TQmfRef<CQmfCfgName>& NameP, uint32_t Ndx, uint32_t LineNum);
    CQmfCfgValue* GetValue(const char* NameP, uint32_t Ndx = 0) const;
    bool DelValue(const char* NameP, uint32_t Ndx = 0);
    CQmfCfgValue* FirstValue();
    CQmfCfgValue* NextValue();
    size_t ValueCount() const { return m_Values.Cnt(); }

    // Detaches the node from its parent and orphans it with everything below it; false (and
    // nothing done) for the root and for an orphan.
    bool Remove();
    // Orphans and removes every value and child.
    void Clear();
    void Orphan() override;

    const CQmfCfgElemSet& Children() const { return m_Children; }
    const CQmfCfgElemSet& Values() const { return m_Values; }

    // Depth-first number given when the file is encoded; the root is 0.
    uint32_t NodeNumber = 0;

private:
    friend class CQmfCfgFile;
    friend class CQmfCfgDecoder;
    CQmfCfgNode(CQmfCfgFile* FileP, const TQmfRef<CQmfCfgName>& NameP, uint32_t Ndx,
                uint32_t LineNum);
    ~CQmfCfgNode() override = default;

    // The element of Set with that name and index, made as a T when absent.
    template <typename T>
    T* FindOrMake(CQmfCfgElemSet& Set, const TQmfRef<CQmfCfgName>& NameP, uint32_t Ndx,
                  uint32_t LineNum);
    template <typename T>
    T* Make(const TQmfRef<CQmfCfgName>& NameP, uint32_t Ndx, uint32_t LineNum);
    // A new child or value linked behind the last one, without a search: the caller knows that
    // the name and index sort after every element of that set.
    CQmfCfgNode* AppendChild(const TQmfRef<CQmfCfgName>& NameP, uint32_t Ndx, uint32_t LineNum);
    CQmfCfgValue* AppendValue(const TQmfRef<CQmfCfgName>& NameP, uint32_t Ndx, uint32_t LineNum);

    CQmfCfgElemSet m_Children;
    CQmfCfgElemSet m_Values;
};
