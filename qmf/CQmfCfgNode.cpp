// CQmfCfgNode: finding, adding, moving and removing children and values.
#include "Qmf/CQmfCfgNode.h"

#include "Qmf/CQmfCfgFile.h"
#include "Qmf/CQmfCfgValue.h"
#include "Qmf/CQmfPool.h"
#include "qmf/CQmfCfgFileHold.h"

#include <vector>

// Keeps a node's children and its values in two separate sets, and keeps each element's parent
// link in step with the set that holds it. Adding by text interns the name through the file and
// then takes the same find-or-make path as adding by name object. Moving and releasing leave a
// node attached to its file, while removing it orphans the whole subtree. An orphan accepts no new
// elements.
CQmfCfgNode::CQmfCfgNode(CQmfCfgFile* FileP, const TQmfRef<CQmfCfgName>& NameP, uint32_t Ndx,
                         uint32_t LineNum)
    : CQmfCfgElement(FileP, NameP, Ndx, LineNum)
{
}

// The new node has no parent; the caller's reference holds it until AddChild puts it into the
// tree.
TQmfRef<CQmfCfgNode> CQmfCfgNode::New(CQmfCfgFile* FileP, const TQmfRef<CQmfCfgName>& NameP,
                                      uint32_t Ndx, uint32_t LineNum)
{
    if (!FileP || !NameP) return nullptr;
    return new (FileP) CQmfCfgNode(FileP, NameP, Ndx, LineNum);
}

CQmfCfgNode* CQmfCfgNode::AddChild(const char* NameP, uint32_t Ndx, uint32_t LineNum)
{
    if (IsOrphan() || !NameP) return nullptr;
    return AddChild(FileP()->AddName(NameP), Ndx, LineNum);
}

template <typename T>
T* CQmfCfgNode::Make(const TQmfRef<CQmfCfgName>& NameP, uint32_t Ndx, uint32_t LineNum)
{
    T* MadeP = new (FileP()) T(FileP(), NameP, Ndx, LineNum);
    // Only the upward link is set here; the caller must put the element into the matching set.
    MadeP->m_ParentP = this;
    return MadeP;
}

template <typename T>
T* CQmfCfgNode::FindOrMake(CQmfCfgElemSet& Set, const TQmfRef<CQmfCfgName>& NameP, uint32_t Ndx,
                           uint32_t LineNum)
{
    if (IsOrphan() || !NameP) return nullptr;
    // Construction is passed as a callback, so nothing is allocated unless the set asks for a new
    // element.
    CQmfCfgElement* ElemP =
        Set.FindOrAdd(NameP.Get(), Ndx, [&] { return Make<T>(NameP, Ndx, LineNum); });
    // The cast holds because m_Children takes only nodes and m_Values only values.
    return static_cast<T*>(ElemP);
}

// Unlike AddChild, this tests neither for an orphan, nor for a missing name, nor for an element
// already there; the caller has to rule these out.
CQmfCfgNode* CQmfCfgNode::AppendChild(const TQmfRef<CQmfCfgName>& NameP, uint32_t Ndx,
                                      uint32_t LineNum)
{
    CQmfCfgNode* NodeP = Make<CQmfCfgNode>(NameP, Ndx, LineNum);
    m_Children.Append(NodeP);
    return NodeP;
}

CQmfCfgValue* CQmfCfgNode::AppendValue(const TQmfRef<CQmfCfgName>& NameP, uint32_t Ndx,
                                       uint32_t LineNum)
{
    CQmfCfgValue* ValueP = Make<CQmfCfgValue>(NameP, Ndx, LineNum);
    m_Values.Append(ValueP);
    return ValueP;
}

CQmfCfgNode* CQmfCfgNode::AddChild(const TQmfRef<CQmfCfgName>& NameP, uint32_t Ndx,
                                   uint32_t LineNum)
{
    return FindOrMake<CQmfCfgNode>(m_Children, NameP, Ndx, LineNum);
}

CQmfCfgNode* CQmfCfgNode::AddChild(CQmfCfgNode* NodeP)
{
    // A node can move only within its own file, and the root cannot move at all.
    if (!NodeP || IsOrphan() || NodeP->FileP() != FileP() || NodeP == FileP()->Root())
        return nullptr;
    if (NodeP->ParentP() == this) return NodeP;
    // The walk starts at this node, so adding a node to itself is refused as well. With a above b,
    // b.AddChild(a) climbs from b to a and returns null; otherwise the two would form a ring cut
    // off from the root.
    for (const CQmfCfgNode* UpP = this; UpP; UpP = UpP->ParentP())
        if (UpP == NodeP) return nullptr;
    // Tested before the node leaves its old parent, so a refused move changes nothing.
    if (m_Children.Get(NodeP->NdxName().Name.Get(), NodeP->Ndx())) return nullptr;
    if (NodeP->ParentP()) NodeP->ParentP()->m_Children.Rel(NodeP);
    m_Children.Add(NodeP);
    NodeP->m_ParentP = this;
    return NodeP;
}

CQmfCfgNode* CQmfCfgNode::GetChild(const char* NameP, uint32_t Ndx) const
{
    return static_cast<CQmfCfgNode*>(m_Children.Get(FileP(), NameP, Ndx));
}

bool CQmfCfgNode::DelChild(const char* NameP, uint32_t Ndx)
{
    // The deleted element may be the last thing keeping the file alive, and the set belongs to a
    // node of that file, so the file is held until Del has returned.
    CQmfCfgFileHold Hold(FileP());
    return m_Children.Del(FileP(), NameP, Ndx);
}

TQmfRef<CQmfCfgNode> CQmfCfgNode::RelChild(const char* NameP, uint32_t Ndx)
{
    auto* NodeP = static_cast<CQmfCfgNode*>(m_Children.Get(FileP(), NameP, Ndx));
    if (!NodeP) return nullptr;
    // Held before it leaves the tree, so that a caller who lets it go ends it.
    TQmfRef<CQmfCfgNode> Held(NodeP);
    m_Children.Rel(NodeP);
    // The node is not orphaned: it keeps its file and contents, and AddChild can hang it under
    // another node.
    NodeP->m_ParentP = nullptr;
    return Held;
}

CQmfCfgNode* CQmfCfgNode::FirstChild()
{
    return static_cast<CQmfCfgNode*>(m_Children.First());
}

// No position is passed in, so each FirstChild starts the walk over, and two interleaved walks
// over one node would disturb each other.
CQmfCfgNode* CQmfCfgNode::NextChild()
{
    return static_cast<CQmfCfgNode*>(m_Children.Next());
}

CQmfCfgValue* CQmfCfgNode::AddValue(const char* NameP, uint32_t Ndx, uint32_t LineNum)
{
    if (IsOrphan() || !NameP) return nullptr;
    return AddValue(FileP()->AddName(NameP), Ndx, LineNum);
}

CQmfCfgValue* CQmfCfgNode::AddValue(const TQmfRef<CQmfCfgName>& NameP, uint32_t Ndx,
                                    uint32_t LineNum)
{
    return FindOrMake<CQmfCfgValue>(m_Values, NameP, Ndx, LineNum);
}

CQmfCfgValue* CQmfCfgNode::GetValue(const char* NameP, uint32_t Ndx) const
{
    return static_cast<CQmfCfgValue*>(m_Values.Get(FileP(), NameP, Ndx));
}

bool CQmfCfgNode::DelValue(const char* NameP, uint32_t Ndx)
{
    CQmfCfgFileHold Hold(FileP());
    return m_Values.Del(FileP(), NameP, Ndx);
}

CQmfCfgValue* CQmfCfgNode::FirstValue()
{
    return static_cast<CQmfCfgValue*>(m_Values.First());
}

CQmfCfgValue* CQmfCfgNode::NextValue()
{
    return static_cast<CQmfCfgValue*>(m_Values.Next());
}

bool CQmfCfgNode::Remove()
{
    if (IsOrphan() || this == FileP()->Root()) return false;
    CQmfCfgFileHold Hold(FileP());
    // A node from New or RelChild has no parent and is in no set.
    if (ParentP()) ParentP()->m_Children.Rel(this);
    m_ParentP = nullptr;
    Orphan();
    return true;
}

void CQmfCfgNode::Clear()
{
    // Empties the node but leaves it in its place in the tree, so it can be filled again.
    CQmfCfgFileHold Hold(FileP());
    m_Values.Clr();
    m_Children.Clr();
}

// Walks the subtree with a list instead of recursion, so depth costs no stack.
void CQmfCfgNode::Orphan()
{
    if (IsOrphan()) return;
    std::vector<CQmfCfgElement*> Work{this};
    while (!Work.empty()) {
        // Only children enter the list, so the cast to a node holds; values are cleared on the
        // spot.
        auto* NodeP = static_cast<CQmfCfgNode*>(Work.back());
        Work.pop_back();
        NodeP->m_Values.Clr();
        NodeP->m_Children.RelAll(&Work);
        // This comes last: the children are already in Work, and NodeP is not used afterwards.
        NodeP->OrphanSelf();
    }
}
