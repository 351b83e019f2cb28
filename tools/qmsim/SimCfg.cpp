// The simulator's configuration files: reading them, the place of a fault, checked values.
#include "qmsim/SimCfg.h"

#include "Qmf/CQmfParseException.h"
#include "qmsim/SimFiles.h"

#include <strings.h>

#include <stdexcept>

namespace {

// Loads configuration files into CQmfCfgFile trees and reads single values from their nodes. Both
// loaders turn a CQmfParseException into a std::runtime_error that carries the path and, when
// known, the line. CSimCfgNode wraps one node: Typed finds a value and checks its type, and Text,
// Number, Double and Flag build on it, returning empty for a missing value. Needed refuses a
// missing one instead. Refusals inside the class go through Fail, which adds the position.
const char* TypeName(uint32_t Type)
{
    switch (Type) {
    case QmfCfgU32:
        return "u32";
    case QmfCfgI32:
        return "i32";
    case QmfCfgBool:
        return "bool";
    case QmfCfgBinary:
        return "binary";
    case QmfCfgString:
        return "string";
    case QmfCfgDouble:
        return "double";
    default:
        return "value without a type";
    }
}

bool NameIn(const char* NameP, const std::vector<const char*>& Names)
{
    for (const char* CandidateP : Names)
        if (strcasecmp(CandidateP, NameP) == 0) return true;
    return false;
}

} // namespace

TQmfRef<CQmfCfgFile> SimReadCfg(const std::string& Path)
{
    try {
        return TQmfRef<CQmfCfgFile>(new CQmfCfgFile(Path.c_str()));
    } catch (const CQmfParseException& E) {
        // QmfNoLine marks a fault without a position, so the path then stands alone.
        throw std::runtime_error(
            (E.LineNum() == QmfNoLine ? Path : SimCfgWhere(Path, E.LineNum())) + ": " + E.what());
    }
}

TQmfRef<CQmfCfgFile> SimReadCfgText(const std::string& Path, uint32_t MaxSize)
{
    std::string Text;
    switch (SimReadFile(Path, MaxSize, &Text)) {
    case SimRead::Ok:
        break;
    case SimRead::Missing:
        throw std::runtime_error(Path + ": missing");
    case SimRead::TooLarge:
        throw std::runtime_error(Path + ": larger than " + std::to_string(MaxSize) + " bytes");
    default:
        throw std::runtime_error(Path + ": cannot be read");
    }
    TQmfRef<CQmfCfgFile> FileP(new CQmfCfgFile("file", 0, 1, 0));
    try {
        FileP->ImportText(Text.data(), Text.size());
    } catch (const CQmfParseException& E) {
        throw std::runtime_error(
            (E.LineNum() == QmfNoLine ? Path : SimCfgWhere(Path, E.LineNum())) + ": " + E.what());
    }
    return FileP;
}

std::string SimCfgWhere(const std::string& Path, uint32_t LineNum)
{
    return Path + ":" + std::to_string(LineNum + 1);
}

std::string SimCfgString(CQmfCfgNode& Node, const char* NameP)
{
    const CQmfCfgValue* ValueP = Node.GetValue(NameP);
    const char* TextP = nullptr;
    // A missing value, one that Get refuses and a null text all end as an empty string, so the
    // caller cannot tell them from a value that is empty. Text of CSimCfgNode keeps them apart.
    if (!ValueP || ValueP->Get(&TextP) != 0 || !TextP) return std::string();
    return TextP;
}

void CSimCfgNode::Fail(const CQmfCfgElement& At, const std::string& Why) const
{
    if (m_Path.empty()) throw std::runtime_error(Why);
    throw std::runtime_error(SimCfgWhere(m_Path, At.LineNum()) + ": " + Why);
}

void CSimCfgNode::CheckNames(const std::vector<const char*>& Values,
                             const std::vector<const char*>& Nodes) const
{
    // A node without a name is described as the file itself.
    const std::string What = m_Node.NameP() ? std::string("a ") + m_Node.NameP() : "the file";
    // The position of the walk is kept in the node, not in ChildP, so nothing in the loop may
    // start another walk over the same children.
    for (CQmfCfgNode* ChildP = m_Node.FirstChild(); ChildP; ChildP = m_Node.NextChild())
        if (!NameIn(ChildP->NameP(), Nodes))
            Fail(*ChildP, What + " has no node '" + ChildP->NameP() + "'");
    for (CQmfCfgValue* ValueP = m_Node.FirstValue(); ValueP; ValueP = m_Node.NextValue())
        if (!NameIn(ValueP->NameP(), Values))
            Fail(*ValueP, What + " has no value '" + ValueP->NameP() + "'");
}

const CQmfCfgElement& CSimCfgNode::At(const char* NameP, uint32_t Ndx) const
{
    const CQmfCfgValue* ValueP = m_Node.GetValue(NameP, Ndx);
    // The cast brings both branches to the base type, so the result refers to the element itself.
    return ValueP ? static_cast<const CQmfCfgElement&>(*ValueP) : m_Node;
}

const CQmfCfgValue* CSimCfgNode::Typed(const char* NameP, uint32_t Type, uint32_t Ndx) const
{
    const CQmfCfgValue* ValueP = m_Node.GetValue(NameP, Ndx);
    // A wrong type is refused even for an optional value; otherwise the entry would pass for
    // missing and a default would quietly replace it.
    if (ValueP && ValueP->ValueType() != Type)
        Fail(*ValueP, std::string(NameP) + " is a " + TypeName(Type));
    return ValueP;
}

std::optional<std::string> CSimCfgNode::Text(const char* NameP, size_t MaxLen, uint32_t Ndx) const
{
    const CQmfCfgValue* ValueP = Typed(NameP, QmfCfgString, Ndx);
    if (!ValueP) return std::nullopt;
    const char* TextP = nullptr;
    // The result needs no test, since Typed has already established that this is a string.
    ValueP->Get(&TextP);
    std::string Text = TextP ? TextP : "";
    // Counts bytes, not characters, and MaxLen itself is allowed: with 255, a text of 255 bytes
    // passes and one of 256 is refused.
    if (Text.size() > MaxLen)
        Fail(*ValueP, std::string(NameP) + " has at most " + std::to_string(MaxLen) + " bytes");
    return Text;
}

std::optional<uint32_t> CSimCfgNode::Number(const char* NameP, uint32_t Min, uint32_t Max,
                                            uint32_t Ndx) const
{
    const CQmfCfgValue* ValueP = Typed(NameP, QmfCfgU32, Ndx);
    if (!ValueP) return std::nullopt;
    // Both ends are inclusive. A Max of UINT32_MAX means no upper limit and changes the wording:
    // "count is at least 1", but "percent is 1 to 100".
    if (ValueP->U32() < Min || ValueP->U32() > Max)
        Fail(*ValueP, std::string(NameP) + " is " +
                          (Max == UINT32_MAX ? "at least " + std::to_string(Min)
                                             : std::to_string(Min) + " to " + std::to_string(Max)));
    return ValueP->U32();
}

std::optional<double> CSimCfgNode::Double(const char* NameP) const
{
    const CQmfCfgValue* ValueP = Typed(NameP, QmfCfgDouble);
    return ValueP ? std::optional<double>(ValueP->Double()) : std::nullopt;
}

std::optional<bool> CSimCfgNode::Flag(const char* NameP) const
{
    const CQmfCfgValue* ValueP = Typed(NameP, QmfCfgBool);
    return ValueP ? std::optional<bool>(ValueP->Bool()) : std::nullopt;
}

uint32_t CSimCfgNode::Needed(const char* NameP, const char* WhatP, uint32_t Min, uint32_t Max) const
{
    // Absence is refused here so that the message can say who needs the value, as in "delay needs
    // a u32 ms". A wrong type or range is left to Number.
    if (!m_Node.GetValue(NameP)) Fail(std::string(WhatP) + " needs a u32 " + NameP);
    return *Number(NameP, Min, Max);
}

// Gaps in the numbering are kept: values with indexes 1 and 5 give {1, 5}, ready to pass as Ndx to
// the readers above. No match gives an empty list.
std::vector<uint32_t> CSimCfgNode::Indexes(const char* NameP) const
{
    std::vector<uint32_t> Out;
    for (CQmfCfgValue* ValueP = m_Node.FirstValue(); ValueP; ValueP = m_Node.NextValue())
        if (strcasecmp(ValueP->NameP(), NameP) == 0) Out.push_back(ValueP->Ndx());
    return Out;
}
