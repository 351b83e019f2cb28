// CfgNode: children, values and iteration over a native configuration node.
#include "Tavrin/CfgNode.h"

#include "Qmf/CQmfCfgNode.h"
#include "Qmf/CQmfCfgValue.h"
#include "Qmf/QmfAssert.h"
#include "Tavrin/CfgValue.h"
#include "facade/CfgFacade.h"

namespace Tavrin::QuillmorDotNet {

namespace {
// Wraps a native configuration node and turns the child nodes and values it returns into new
// CfgNode and CfgValue objects owned by the caller. Each operation starts at Live(), which raises
// ObjectDisposedException for a disposed wrapper or one whose element was orphaned. Lookups then
// check the name, then the index, and only afterwards call the native node. A null native result
// becomes a null pointer, which also keeps it away from the constructor's assertion.
std::unique_ptr<CfgNode> NodeOf(CQmfCfgNode* NodeP)
{
    return NodeP ? std::make_unique<CfgNode>(NodeP) : nullptr;
}

std::unique_ptr<CfgValue> ValueOf(CQmfCfgValue* ValueP)
{
    return ValueP ? std::make_unique<CfgValue>(ValueP) : nullptr;
}
} // namespace

CfgNode::CfgNode(CQmfCfgNode* NodeP) : m_Node(NodeP)
{
    QMF_ASSERT(NodeP);
}

CfgNode::~CfgNode()
{
    Dispose();
}

void CfgNode::Dispose()
{
    m_Node.Dispose();
}

CQmfCfgNode& CfgNode::Live()
{
    // May change state: an orphaned element makes the wrapper dispose itself here, so even a plain
    // getter can end its use.
    return CfgLiveElement(m_Node, "CfgNode");
}

std::string CfgNode::Name()
{
    const char* NameP = Live().NameP();
    return NameP ? NameP : "";
}

int64_t CfgNode::Index()
{
    return Live().Ndx();
}

// Returns null when the native node yields nothing; a null name or negative index raises instead.
std::unique_ptr<CfgNode> CfgNode::GetChild(StringArg name, int64_t index)
{
    CQmfCfgNode& Node = Live();
    const char* NameP = CfgRequireName(name);
    return NodeOf(Node.GetChild(NameP, CfgRequireIndex(index)));
}

std::unique_ptr<CfgNode> CfgNode::AddChild(StringArg name, int64_t index)
{
    CQmfCfgNode& Node = Live();
    const char* NameP = CfgRequireName(name);
    return NodeOf(Node.AddChild(NameP, CfgRequireIndex(index), 0));
}

void CfgNode::DelChild(StringArg name, int64_t index)
{
    CQmfCfgNode& Node = Live();
    const char* NameP = CfgRequireName(name);
    Node.DelChild(NameP, CfgRequireIndex(index));
}

std::unique_ptr<CfgValue> CfgNode::GetValue(StringArg name, int64_t index)
{
    CQmfCfgNode& Node = Live();
    const char* NameP = CfgRequireName(name);
    return ValueOf(Node.GetValue(NameP, CfgRequireIndex(index)));
}

std::unique_ptr<CfgValue> CfgNode::AddValue(StringArg name, int64_t index)
{
    CQmfCfgNode& Node = Live();
    const char* NameP = CfgRequireName(name);
    return ValueOf(Node.AddValue(NameP, CfgRequireIndex(index), 0));
}

void CfgNode::DelValue(StringArg name, int64_t index)
{
    CQmfCfgNode& Node = Live();
    const char* NameP = CfgRequireName(name);
    Node.DelValue(NameP, CfgRequireIndex(index));
}

// Starts a walk that continues with NextChild() and ends at the first null result.
std::unique_ptr<CfgNode> CfgNode::FirstChild()
{
    return NodeOf(Live().FirstChild());
}

// No position is kept here; the native node decides what comes next.
std::unique_ptr<CfgNode> CfgNode::NextChild()
{
    return NodeOf(Live().NextChild());
}

std::unique_ptr<CfgValue> CfgNode::FirstValue()
{
    return ValueOf(Live().FirstValue());
}

std::unique_ptr<CfgValue> CfgNode::NextValue()
{
    return ValueOf(Live().NextValue());
}

void CfgNode::Remove()
{
    Live().Remove();
    // Must follow the native removal, since Live() would throw once the wrapper is disposed. Later
    // calls then raise ObjectDisposedException.
    Dispose();
}

void CfgNode::Clear()
{
    Live().Clear();
}

} // namespace Tavrin::QuillmorDotNet
