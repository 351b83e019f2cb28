// CfgNode: the public class of a configuration node: its element name, children and values.
#pragma once

#include "Tavrin/DisposableRef.h"
#include "Tavrin/StringArg.h"

#include <cstdint>
#include <memory>
#include <string>

class CQmfCfgNode;

namespace Tavrin::QuillmorDotNet {

class CfgValue;

// Each call returns a new wrapper; the iteration cursors live in the native node and are shared
// by all its wrappers. A wrapper whose node has been orphaned disposes itself on its next use,
// which raises ObjectDisposedException, as does every use after Dispose().
class CfgNode
{
public:
    // Wraps a native node (used by the library), holding one element reference.
    explicit CfgNode(CQmfCfgNode* NodeP);
    ~CfgNode();
    CfgNode(const CfgNode&) = delete;
    CfgNode& operator=(const CfgNode&) = delete;

    // Empty for the root.
    std::string Name();
    int64_t Index();

    // A null name and a negative index are refused; the index is passed as its low 32 bits.
    // Get returns an empty pointer when there is no such element; Add returns the existing or
    // a new one; Del orphans the element if there is one.
    std::unique_ptr<CfgNode> GetChild(StringArg name, int64_t index = 0);
    std::unique_ptr<CfgNode> AddChild(StringArg name, int64_t index = 0);
    void DelChild(StringArg name, int64_t index = 0);
    std::unique_ptr<CfgValue> GetValue(StringArg name, int64_t index = 0);
    std::unique_ptr<CfgValue> AddValue(StringArg name, int64_t index = 0);
    void DelValue(StringArg name, int64_t index = 0);

    // In name-and-index order; an empty pointer at the end.
    std::unique_ptr<CfgNode> FirstChild();
    std::unique_ptr<CfgNode> NextChild();
    std::unique_ptr<CfgValue> FirstValue();
    std::unique_ptr<CfgValue> NextValue();

    // Removes the node from its parent, orphaning it with everything below it, then disposes
    // this wrapper. On the root only the disposal happens.
    void Remove();
    // Orphans and removes every value and child.
    void Clear();
    void Dispose();

private:
    CQmfCfgNode& Live();

    DisposableRef<CQmfCfgNode> m_Node;
};

} // namespace Tavrin::QuillmorDotNet
