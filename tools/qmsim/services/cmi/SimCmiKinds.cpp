// The kinds of the messaging service's requests to its clients, and reading their values.
#include "qmsim/services/cmi/SimCmiKinds.h"

#include "Interface/CmiMsgXStatus.h"
#include "Interface/CmiPdu.h"
#include "qmsim/SimCfg.h"

namespace {

// Identifiers below 0x40 count as the server's own requests: 0x3F passes, 0x40 does not. It runs
// at compile time, for the assertions over the kinds below.
constexpr bool ServerRequest(uint32_t PduID)
{
    return PduID < 0x40;
}

#define SIM_CMI_KIND_INFO(Name, Text, Pdu, Class, Percent, Ms, Values, Code)                       \
    {Text, SimCmiKindClass::Class, Percent, Ms, Values, Code},
// The rows expand from the same list as the enumerators of SimCmiKind, so a kind's value is its
// index here.
constexpr SimCmiKindInfo Kinds[] = {SIM_CMI_KINDS(SIM_CMI_KIND_INFO)};
#undef SIM_CMI_KIND_INFO

// Each kind names a request of the server's in the table.
#define SIM_CMI_KIND_PDU(Name, Text, Pdu, ...)                                                     \
    static_assert(ServerRequest(CCmiPdu_##Pdu::ID), Text);
SIM_CMI_KINDS(SIM_CMI_KIND_PDU)
#undef SIM_CMI_KIND_PDU

#define SIM_CMI_VALUE_TEXT(Name, Text) Text,
constexpr const char* ValueNames[] = {SIM_CMI_VALUES(SIM_CMI_VALUE_TEXT)};
#undef SIM_CMI_VALUE_TEXT

// A status by its name or number.
uint32_t ReadStatus(const CSimCfgNode& Node)
{
    // The caller must have checked that the node has a status, because the pointer is used without
    // a test.
    const CQmfCfgValue* ValueP = Node.Node().GetValue("status");
    if (ValueP->ValueType() == QmfCfgU32) return ValueP->U32();
    const std::string Name = Node.Text("status").value_or("");
    const std::optional<CmiMsgXStatus> Status = QmfEnumFromName(CmiMsgXStatusNames, Name);
    if (!Status)
        Node.Fail(*ValueP, "status is a u32 or one of " + QmfEnumNames(CmiMsgXStatusNames));
    return uint32_t(*Status);
}

} // namespace

const SimCmiKindInfo& SimCmiKindOf(SimCmiKind Kind)
{
    // No range check: Kind has to be one of the enumerators.
    return Kinds[size_t(Kind)];
}

std::vector<const char*> SimCmiValueNames(SimCmiKind Kind, std::vector<const char*> Common)
{
    // Names follow the order of the bits, not of the kind's row: grouprsp, written as member, mcr,
    // text, adds "mcr", "text", "member".
    for (uint32_t Bit = 0; Bit < SimCmiValueCount; ++Bit)
        if (SimCmiKindOf(Kind).Values & (1u << Bit)) Common.push_back(ValueNames[Bit]);
    return Common;
}

SimCmiValues SimCmiReadValues(SimCmiKind Kind, const CSimCfgNode& Node)
{
    // A value the kind does not take stays empty even when the node holds it.
    const uint32_t Takes = SimCmiKindOf(Kind).Values;
    SimCmiValues V;
    if (Takes & SimCmi_Code) V.Code = Node.Number("code");
    if ((Takes & SimCmi_Status) && Node.Node().GetValue("status")) V.Status = ReadStatus(Node);
    // The upper bound matters later, when the number is narrowed to uint8_t for the request's
    // record.
    if (Takes & SimCmi_Mcr) V.Mcr = Node.Number("mcr", 1, 0xFF);
    if (Takes & SimCmi_Text) V.Text = Node.Text("text", SimCmiMaxText);
    if (Takes & SimCmi_Canned) V.Canned = Node.Number("canned", 1, 0xFF);
    if (Takes & SimCmi_Member) V.Member = Node.Number("member", 1);
    if (Takes & SimCmi_Index) V.Index = Node.Number("index");
    if (Takes & SimCmi_Data) V.Data = Node.Number("data", 0, 0xFFFF);
    if (Takes & SimCmi_To) V.To = Node.Number("to", 1);
    if (Takes & SimCmi_AddrType) V.AddrType = Node.Number("addrtype", 0, 0xFF);
    return V;
}
