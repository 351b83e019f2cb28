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
class CFaultNode : public CSimCfgNode
{
public:
    using CSimCfgNode::CSimCfgNode;

    // Checks the names, then settles the action, the target and the limits, and throws at the
    // first entry that does not fit.
    KitFault Read();

private:
    // Settles PduID and Interface from pdu and interface.
    void ReadPdu(KitFault& Fault) const;
    // Sets Action and the fields that belong to it: Code, Ms, Bytes or Raw. The others keep the
    // defaults of KitFault.
    void ReadAction(KitFault& Fault) const;
    // The bytes of a cut mid-frame: a number, or "random" for anywhere in the frame.
    uint32_t ReadCutBytes() const;
};

KitFault CFaultNode::Read()
{
    // The list covers all actions together, so an ms beside a drop passes here and is simply not
    // read.
    CheckNames(
        {"interface", "pdu", "action", "code", "ms", "when", "bytes", "data", "count", "percent"});
    KitFault Fault;
    // Must come before ReadPdu, which looks at Fault.Action to tell a refused login from a fault
    // on a PDU.
    ReadAction(Fault);
    ReadPdu(Fault);
    // A missing count means no limit; a count of 0 is refused by the minimum of 1.
    Fault.Count = Number("count", 1).value_or(KitFault::Always);
    Fault.Percent = Number("percent", 1, 100).value_or(100);
    return Fault;
}

void CFaultNode::ReadPdu(KitFault& Fault) const
{
    const std::string Interface = Text("interface").value_or("");
    const CSimService* ServiceP = nullptr;
    // An empty interface counts as none given and leaves ServiceP null; the lookup runs only for a
    // name.
    if (!Interface.empty() && !(ServiceP = SimServiceNamed(Interface)))
        Fail(At("interface"),
             "no interface '" + Interface + "' (served: " + SimServiceNames(", ") + ")");
    const std::string Pdu = Text("pdu").value_or("");
    // A login has no PDU name to look up, so the fixed Login identifier is used, and an interface,
    // if given, still narrows the fault.
    if (Fault.Action == KitFaultAction::Refuse) {
        if (!Pdu.empty()) Fail(At("pdu"), "refuse applies to logins, not to a pdu");
        Fault.PduID = KitFault::Login;
        if (ServiceP) Fault.Interface = ServiceP->Config().NameP;
        return;
    }
    if (Pdu.empty()) Fail("a fault needs a string pdu");

    char* EndP = nullptr;
    // strtoul sets errno on overflow but does not reset it on success, so an older error would be
    // mistaken for one.
    errno = 0;
    // Base 0 lets the prefix choose the notation: "34", "0x22" and "042" all give 34.
    const unsigned long Value = std::strtoul(Pdu.c_str(), &EndP, 0);
    // The whole text must be used up, and it must start with a digit, because strtoul would also
    // take a sign or leading spaces. Anything else, such as "0x" or "-1", is looked up as a name.
    const bool IsNumber = *EndP == '\0' && Pdu[0] >= '0' && Pdu[0] <= '9';
    if (IsNumber) {
        // 0xFFFF is the last identifier accepted; 0x10000 is refused, as is a number too large for
        // unsigned long.
        if (errno != 0 || Value > 0xFFFF)
            Fail(At("pdu"), "pdu " + Pdu + " is not a PDU identifier");
        Fault.PduID = uint32_t(Value);
    } else {
        // By name: in the table of the interface given, or of the only one that has it.
        const IfPduInfo* RowP = nullptr;
        for (const CSimService* CandidateP : SimServices()) {
            if (ServiceP && CandidateP != ServiceP) continue;
            // A service may have no PDU table, and then it cannot match a name.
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
    // ServiceP is the interface given or the one whose table held the name. A number without an
    // interface leaves it null, and Fault.Interface keeps its default.
    if (ServiceP) Fault.Interface = ServiceP->Config().NameP;
}

void CFaultNode::ReadAction(KitFault& Fault) const
{
    // A missing action becomes an empty text, matches no branch and ends in the refusal that lists
    // the choices.
    const std::string Action = Text("action").value_or("");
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
        const std::string When = Text("when").value_or("");
        const auto WhenIs = [&](const char* NameP) { return strcasecmp(When.c_str(), NameP) == 0; };
        if (When.empty() || WhenIs("before"))
            Fault.Action = KitFaultAction::CutBefore;
        else if (WhenIs("after"))
            Fault.Action = KitFaultAction::CutAfter;
        else if (WhenIs("mid-frame"))
            Fault.Action = KitFaultAction::CutMidFrame;
        else
            Fail(At("when"), "when is before, after or mid-frame");
        // Read for all three cuts, so a bad bytes value is refused even where the cut is not
        // mid-frame.
        Fault.Bytes = ReadCutBytes();
    } else if (Is("malformed")) {
        Fault.Action = KitFaultAction::Malformed;
        const CQmfCfgValue* DataP = Typed("data", QmfCfgBinary);
        // Missing and empty data are refused alike; a value of another type has already been
        // refused by Typed.
        if (!DataP || DataP->DataLen() == 0 || DataP->DataLen() > KitFault::MaxRaw)
            Fail(At("data"), "malformed needs a binary data of 1 to " +
                                 std::to_string(KitFault::MaxRaw) + " bytes");
        // Copies the bytes, because the tree that holds them is released when SimReadFaults
        // returns.
        Fault.Raw.assign(DataP->DataP(), DataP->DataP() + DataP->DataLen());
    } else if (Is("refuse")) {
        Fault.Action = KitFaultAction::Refuse;
        Fault.Code = Needed("code", "refuse");
    } else {
        Fail(At("action"), "action is answer, drop, delay, cut, malformed or refuse");
    }
}

uint32_t CFaultNode::ReadCutBytes() const
{
    const CQmfCfgValue* ValueP = Node().GetValue("bytes", 0);
    // The type is looked at first, since the typed readers would throw on the other permitted one.
    // Missing values also take this way and get the default, while a bool, for example, is refused
    // by Number.
    if (!ValueP || ValueP->ValueType() != QmfCfgString)
        return Number("bytes", 1).value_or(KitFault::DefaultCutBytes);
    // The value is known to exist and to be a string, so the optional can be dereferenced; its
    // text lives until the comparison is done.
    if (strcasecmp(Text("bytes")->c_str(), "random") != 0)
        Fail(At("bytes"), "bytes is a u32 or \"random\"");
    return KitFault::AnyByte;
}

} // namespace

std::vector<KitFault> SimReadFaults(const std::string& Path)
{
    // FileP must outlive the loop, as RootP and the nodes point into its tree.
    TQmfRef<CQmfCfgFile> FileP = SimReadCfg(Path);
    CQmfCfgNode* RootP = FileP->Root();
    // A value outside a node, such as a stray pdu, would otherwise go unnoticed.
    if (CQmfCfgValue* ValueP = RootP->FirstValue())
        throw std::runtime_error(SimCfgWhere(Path, ValueP->LineNum()) +
                                 ": faults are nodes 'fault'");
    std::vector<KitFault> Faults;
    for (CQmfCfgNode* NodeP = RootP->FirstChild(); NodeP; NodeP = RootP->NextChild()) {
        if (strcasecmp(NodeP->NameP(), "fault") != 0)
            throw std::runtime_error(SimCfgWhere(Path, NodeP->LineNum()) +
                                     ": faults are nodes 'fault', not '" + NodeP->NameP() + "'");
        // One bad node throws and abandons the whole list, so a file is taken completely or not at
        // all. A file without nodes gives an empty list.
        Faults.push_back(CFaultNode(*NodeP, Path).Read());
    }
    return Faults;
}
