// Reading the fault file: each fault node checked and turned into a fault of the kit's list.
#include "qmsim/SimFaults.h"

#include "Qmf/CQmfCfgValue.h"
#include "qmsim/CSimService.h"
#include "qmsim/SimCfg.h"

#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace {

// One fault node of a file, read with messages that name its line.
class CFaultNode
{
public:
    CFaultNode(CQmfCfgNode& Node, const std::string& Path) : m_Node(Node), m_Path(Path) {}

    KitFault Read();

private:
    [[noreturn]] void Fail(const CQmfCfgElement& At, const std::string& Why) const
    {
        throw std::runtime_error(SimCfgWhere(m_Path, At.LineNum()) + ": " + Why);
    }
    void CheckNames();
    // The value Name, or the node when it has none: where a message points.
    const CQmfCfgElement& At(const char* NameP) const
    {
        const CQmfCfgValue* ValueP = m_Node.GetValue(NameP);
        return ValueP ? static_cast<const CQmfCfgElement&>(*ValueP) : m_Node;
    }
    // The value Name of Type, or null when the node has none.
    const CQmfCfgValue* Typed(const char* NameP, uint32_t Type, const char* TypeNameP) const;
    std::string Text(const char* NameP) const;
    // A u32 of at least Min, or Default when missing.
    uint32_t Number(const char* NameP, uint32_t Default, uint32_t Min = 0) const;
    // The u32 Name that ActionP needs.
    uint32_t Needed(const char* NameP, const char* ActionP) const;
    // Settles PduID and Interface from pdu and interface.
    void ReadPdu(KitFault& Fault) const;
    void ReadAction(KitFault& Fault) const;

    CQmfCfgNode& m_Node;
    const std::string& m_Path;
};

const CSimService* ServiceNamed(const std::string& Name)
{
    for (const CSimService* ServiceP : SimServices())
        if (strcasecmp(ServiceP->NameP(), Name.c_str()) == 0) return ServiceP;
    return nullptr;
}

std::string ServiceNames()
{
    std::string Names;
    for (const CSimService* ServiceP : SimServices())
        Names += (Names.empty() ? "" : ", ") + std::string(ServiceP->NameP());
    return Names;
}

KitFault CFaultNode::Read()
{
    CheckNames();
    KitFault Fault;
    ReadPdu(Fault);
    ReadAction(Fault);
    Fault.Count = Number("count", KitFault::Always, 1);
    return Fault;
}

void CFaultNode::CheckNames()
{
    static const char* const Known[] = {"interface", "pdu",   "action", "code", "ms",
                                        "when",      "bytes", "data",   "count"};
    if (CQmfCfgNode* ChildP = m_Node.FirstChild()) Fail(*ChildP, "a fault has no nodes");
    for (CQmfCfgValue* ValueP = m_Node.FirstValue(); ValueP; ValueP = m_Node.NextValue()) {
        bool Found = false;
        for (const char* NameP : Known)
            Found = Found || strcasecmp(NameP, ValueP->NameP()) == 0;
        if (!Found) Fail(*ValueP, std::string("a fault has no value '") + ValueP->NameP() + "'");
    }
}

const CQmfCfgValue* CFaultNode::Typed(const char* NameP, uint32_t Type, const char* TypeNameP) const
{
    const CQmfCfgValue* ValueP = m_Node.GetValue(NameP);
    if (ValueP && ValueP->ValueType() != Type)
        Fail(*ValueP, std::string(NameP) + " is a " + TypeNameP);
    return ValueP;
}

std::string CFaultNode::Text(const char* NameP) const
{
    return Typed(NameP, QmfCfgString, "string") ? SimCfgString(m_Node, NameP) : std::string();
}

uint32_t CFaultNode::Number(const char* NameP, uint32_t Default, uint32_t Min) const
{
    const CQmfCfgValue* ValueP = Typed(NameP, QmfCfgU32, "u32");
    if (!ValueP) return Default;
    if (ValueP->U32() < Min)
        Fail(*ValueP, std::string(NameP) + " is at least " + std::to_string(Min));
    return ValueP->U32();
}

uint32_t CFaultNode::Needed(const char* NameP, const char* ActionP) const
{
    if (!m_Node.GetValue(NameP)) Fail(m_Node, std::string(ActionP) + " needs a u32 " + NameP);
    return Number(NameP, 0);
}

void CFaultNode::ReadPdu(KitFault& Fault) const
{
    const std::string Interface = Text("interface");
    const CSimService* ServiceP = nullptr;
    if (!Interface.empty() && !(ServiceP = ServiceNamed(Interface)))
        Fail(At("interface"), "no interface '" + Interface + "' (served: " + ServiceNames() + ")");
    const std::string Pdu = Text("pdu");
    if (Pdu.empty()) Fail(m_Node, "a fault needs a string pdu");

    char* EndP = nullptr;
    errno = 0;
    const unsigned long Number = std::strtoul(Pdu.c_str(), &EndP, 0);
    const bool IsNumber = *EndP == '\0' && Pdu[0] >= '0' && Pdu[0] <= '9';
    if (IsNumber) {
        if (errno != 0 || Number > 0xFFFF)
            Fail(At("pdu"), "pdu " + Pdu + " is not a PDU identifier");
        Fault.PduID = uint32_t(Number);
    } else {
        // By name: in the table of the interface given, or of the only one that has it.
        const IfPduInfo* RowP = nullptr;
        for (const CSimService* CandidateP : SimServices()) {
            if (ServiceP && CandidateP != ServiceP) continue;
            const IfPduInfo* FoundP =
                CandidateP->PduSetP() ? CandidateP->PduSetP()->ByName(Pdu) : nullptr;
            if (FoundP && RowP)
                Fail(At("pdu"), "'" + Pdu + "' is a PDU of several interfaces: give its interface");
            if (FoundP) {
                RowP = FoundP;
                ServiceP = CandidateP;
            }
        }
        if (!RowP)
            Fail(At("pdu"), "no PDU '" + Pdu + "' in the table of " +
                                (Interface.empty() ? std::string("any interface") : Interface));
        Fault.PduID = RowP->ID;
    }
    if (ServiceP) Fault.Interface = ServiceP->Config().NameP;
}

void CFaultNode::ReadAction(KitFault& Fault) const
{
    const std::string Action = Text("action");
    const auto Is = [&](const char* NameP) { return strcasecmp(Action.c_str(), NameP) == 0; };
    if (Is("answer")) {
        Fault.Action = KitFaultAction::Answer;
        Fault.Code = Needed("code", "answer");
    } else if (Is("drop")) {
        Fault.Action = KitFaultAction::Drop;
    } else if (Is("delay")) {
        Fault.Action = KitFaultAction::Delay;
        Fault.Ms = Needed("ms", "delay");
    } else if (Is("cut")) {
        const std::string When = Text("when");
        const auto WhenIs = [&](const char* NameP) { return strcasecmp(When.c_str(), NameP) == 0; };
        if (When.empty() || WhenIs("before"))
            Fault.Action = KitFaultAction::CutBefore;
        else if (WhenIs("after"))
            Fault.Action = KitFaultAction::CutAfter;
        else if (WhenIs("mid-frame"))
            Fault.Action = KitFaultAction::CutMidFrame;
        else
            Fail(At("when"), "when is before, after or mid-frame");
        Fault.Bytes = Number("bytes", KitFault::DefaultCutBytes, 1);
    } else if (Is("malformed")) {
        Fault.Action = KitFaultAction::Malformed;
        const CQmfCfgValue* DataP = Typed("data", QmfCfgBinary, "binary");
        if (!DataP || DataP->DataLen() == 0 || DataP->DataLen() > KitFault::MaxRaw)
            Fail(At("data"), "malformed needs a binary data of 1 to " +
                                 std::to_string(KitFault::MaxRaw) + " bytes");
        Fault.Raw.assign(DataP->DataP(), DataP->DataP() + DataP->DataLen());
    } else {
        Fail(At("action"), "action is answer, drop, delay, cut or malformed");
    }
}

} // namespace

std::vector<KitFault> SimReadFaults(const std::string& Path)
{
    TQmfRef<CQmfCfgFile> FileP = SimReadCfg(Path);
    CQmfCfgNode* RootP = FileP->Root();
    if (CQmfCfgValue* ValueP = RootP->FirstValue())
        throw std::runtime_error(SimCfgWhere(Path, ValueP->LineNum()) +
                                 ": faults are nodes 'fault'");
    std::vector<KitFault> Faults;
    for (CQmfCfgNode* NodeP = RootP->FirstChild(); NodeP; NodeP = RootP->NextChild()) {
        if (strcasecmp(NodeP->NameP(), "fault") != 0)
            throw std::runtime_error(SimCfgWhere(Path, NodeP->LineNum()) +
                                     ": faults are nodes 'fault', not '" + NodeP->NameP() + "'");
        Faults.push_back(CFaultNode(*NodeP, Path).Read());
    }
    return Faults;
}
