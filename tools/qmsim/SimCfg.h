// Reading the simulator's own configuration files (accounts, faults, the services' tables) in the
// library's text form, with messages that name the file and the line.
#pragma once

#include "Qmf/CQmfCfgFile.h"
#include "Qmf/CQmfCfgNode.h"
#include "Qmf/CQmfCfgValue.h"
#include "Qmf/TQmfRef.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The file at Path (text or image); throws std::runtime_error "Path:Line: why" when it cannot
// be read.
TQmfRef<CQmfCfgFile> SimReadCfg(const std::string& Path);
// The text file at Path, of at most MaxSize bytes; throws std::runtime_error "Path: why" or
// "Path:Line: why" when it cannot be read.
TQmfRef<CQmfCfgFile> SimReadCfgText(const std::string& Path, uint32_t MaxSize);
// "Path:Line" for an element's line, counted from 1 as editors show it.
std::string SimCfgWhere(const std::string& Path, uint32_t LineNum);
// The string value Name of the node, or empty when missing or not a string.
std::string SimCfgString(CQmfCfgNode& Node, const char* NameP);

// One node of such a file, whose values are read with their checks: each refusal throws
// std::runtime_error "Path:Line: why", naming the value's line (or the node's); without a path
// (a node that came from elsewhere than a file) only "why".
class CSimCfgNode
{
public:
    CSimCfgNode(CQmfCfgNode& Node, std::string Path) : m_Node(Node), m_Path(std::move(Path)) {}

    [[noreturn]] void Fail(const CQmfCfgElement& At, const std::string& Why) const;
    [[noreturn]] void Fail(const std::string& Why) const { Fail(m_Node, Why); }
    // Refuses a value whose name (without its index) is not one of Values, and a child node
    // whose name is not one of Nodes; names are compared without regard to case.
    void CheckNames(const std::vector<const char*>& Values,
                    const std::vector<const char*>& Nodes = {}) const;
    // The value Name, or the node when it has none: where a message points.
    const CQmfCfgElement& At(const char* NameP, uint32_t Ndx = 0) const;
    // The value Name of Type, or null when the node has none.
    const CQmfCfgValue* Typed(const char* NameP, uint32_t Type, uint32_t Ndx = 0) const;
    // A string of at most MaxLen bytes; empty when missing.
    std::optional<std::string> Text(const char* NameP, size_t MaxLen = 255, uint32_t Ndx = 0) const;
    // A u32 from Min to Max; empty when missing.
    std::optional<uint32_t> Number(const char* NameP, uint32_t Min = 0, uint32_t Max = UINT32_MAX,
                                   uint32_t Ndx = 0) const;
    std::optional<double> Double(const char* NameP) const;
    std::optional<bool> Flag(const char* NameP) const;
    // The u32 Name that WhatP needs.
    uint32_t Needed(const char* NameP, const char* WhatP, uint32_t Min = 0,
                    uint32_t Max = UINT32_MAX) const;
    // The indexes of the values called Name, in order.
    std::vector<uint32_t> Indexes(const char* NameP) const;

    CQmfCfgNode& Node() const { return m_Node; }
    const std::string& Path() const { return m_Path; }

private:
    CQmfCfgNode& m_Node;
    std::string m_Path;
};
