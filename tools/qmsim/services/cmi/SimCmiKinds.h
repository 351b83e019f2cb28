// The kinds of request the simulated messaging infrastructure sends back to a client, declared
// once: each is sent on the schedule for the messages it applies to (CSimCmiSchedule), by the
// control socket's inject command, or both, and takes the values its row names, in the schedule
// file and in an inject command alike.
#pragma once

#include "Interface/CmiResultCodes.h"
#include "Qmf/QmfEnumTable.h"

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

class CSimCfgNode;

// The bits of a message's flags that the simulator reads.
constexpr uint16_t SimCmiFlag_NotifyUponRead = 0x2;
constexpr uint16_t SimCmiFlag_MultipleChoice = 0x8;
// The bits of a device-change subscription.
constexpr uint32_t SimCmiChange_Alias = 0x1;
constexpr uint32_t SimCmiChange_Data = 0x2;

// What a kind is sent for.
enum class SimCmiKindClass : uint8_t
{
    // Every message: its delivery report.
    Delivery,
    // A message to a two-way device that it delivered to: the device's answer.
    Answer,
    // A group message delivered: each member's answer.
    GroupAnswer,
    // A message to a device: a change about the device that the session asked to hear of.
    Change,
    // A device's own message, to the session bound to its service interface (inject only).
    DeviceMsg,
    // An answer to a message that only an inject command sends.
    Manual,
};

// The values a kind takes, by bit.
#define SIM_CMI_VALUES(X)                                                                          \
    X(Code, "code")         /* the delivery result */                                              \
    X(Status, "status")     /* a message status: its name (Read) or number */                      \
    X(Mcr, "mcr")           /* the number of a multiple-choice answer, from 1 */                   \
    X(Text, "text")         /* the text of a payload or an answer */                               \
    X(Canned, "canned")     /* the number of a canned message, from 1 */                           \
    X(Member, "member")     /* the member of a group that answers */                               \
    X(Index, "index")       /* the index of the device data that changed */                        \
    X(Data, "data")         /* the 16 bits of miscellaneous data */                                \
    X(To, "to")             /* the address a message was forwarded to */                           \
    X(AddrType, "addrtype") /* its address type */

#define SIM_CMI_VALUE_BIT(Name, Text) SimCmiValue_##Name##_Bit,
enum SimCmiValueBit : uint32_t
{
    SIM_CMI_VALUES(SIM_CMI_VALUE_BIT) SimCmiValueCount
};
#undef SIM_CMI_VALUE_BIT
#define SIM_CMI_VALUE_FLAG(Name, Text)                                                             \
    constexpr uint32_t SimCmi_##Name = 1u << SimCmiValue_##Name##_Bit;
SIM_CMI_VALUES(SIM_CMI_VALUE_FLAG)
#undef SIM_CMI_VALUE_FLAG

// X(Name, "name", the request it sends (CCmiPdu_...), class, schedule's percent, delay in ms,
// values, the default of its code or status). A long message or response goes decoded to a
// session that asked the server to decode its device's service interface.
#define SIM_CMI_KINDS(X)                                                                           \
    X(Delivered, "delivered", MsgDelivered, Delivery, 100, 200, SimCmi_Code, 0)                    \
    X(Failed, "failed", MsgDelivered, Delivery, 0, 200, SimCmi_Code, CmiRc::DeliveryFailed)        \
    X(Read, "read", MsgStatus, Answer, 100, 400, SimCmi_Status, uint32_t(CmiMsgXStatus::Read))     \
    X(Status, "status", MsgStatus, Answer, 0, 400, SimCmi_Status,                                  \
      uint32_t(CmiMsgXStatus::RetranReq))                                                          \
    X(Mcr, "mcr", MCR, Answer, 100, 600, SimCmi_Mcr | SimCmi_Text, 0)                              \
    X(LongRsp, "longrsp", LongRsp, Answer, 100, 800, SimCmi_Text, 0)                               \
    X(CannedRsp, "cannedrsp", CanRsp, Answer, 0, 800, SimCmi_Canned, 0)                            \
    X(GroupRsp, "grouprsp", GroupRsp, GroupAnswer, 100, 600,                                       \
      SimCmi_Member | SimCmi_Mcr | SimCmi_Text, 0)                                                 \
    X(ServiceLevel, "servicelevel", ServiceLevel, Change, 0, 300, 0, 0)                            \
    X(AliasChanged, "aliaschanged", AliasChanged, Change, 0, 300, 0, 0)                            \
    X(DataChanged, "datachanged", DeviceDataChanged, Change, 0, 300, SimCmi_Index, 0)              \
    X(LongMsg, "longmsg", LongMsg, DeviceMsg, 0, 0, SimCmi_Text, 0)                                \
    X(CannedMsg, "cannedmsg", CanMsg, DeviceMsg, 0, 0, SimCmi_Canned, 0)                           \
    X(MiscMsg, "miscmsg", MiscDataMsg, DeviceMsg, 0, 0, SimCmi_Data, 0)                            \
    X(MiscRsp, "miscrsp", MiscDataRsp, Manual, 0, 0, SimCmi_Data, 0)                               \
    X(Forward, "forward", ForwardMsg, Manual, 0, 0, SimCmi_To | SimCmi_AddrType, 0)

#define SIM_CMI_KIND_MEMBER(Name, ...) Name,
enum class SimCmiKind : uint8_t
{
    SIM_CMI_KINDS(SIM_CMI_KIND_MEMBER)
};
#undef SIM_CMI_KIND_MEMBER

#define SIM_CMI_KIND_NAME(Name, Text, ...) {SimCmiKind::Name, Text},
inline constexpr TQmfEnumName<SimCmiKind> SimCmiKindNames[] = {SIM_CMI_KINDS(SIM_CMI_KIND_NAME)};
#undef SIM_CMI_KIND_NAME
constexpr size_t SimCmiKindCount = std::size(SimCmiKindNames);

struct SimCmiKindInfo
{
    const char* NameP;
    SimCmiKindClass Class;
    uint32_t Percent;
    uint32_t Ms;
    uint32_t Values;
    uint32_t Code;

    // Whether the schedule plays it for the messages it applies to.
    bool Scheduled() const
    {
        return Class != SimCmiKindClass::DeviceMsg && Class != SimCmiKindClass::Manual;
    }
};

const SimCmiKindInfo& SimCmiKindOf(SimCmiKind Kind);

// The values a schedule row or an inject command gives, each empty unless given.
struct SimCmiValues
{
    std::optional<uint32_t> Code;
    std::optional<uint32_t> Status;
    std::optional<uint32_t> Mcr;
    std::optional<std::string> Text;
    std::optional<uint32_t> Canned;
    std::optional<uint32_t> Member;
    std::optional<uint32_t> Index;
    std::optional<uint32_t> Data;
    std::optional<uint32_t> To;
    std::optional<uint32_t> AddrType;
};

// The longest text of a payload or an answer.
constexpr size_t SimCmiMaxText = 4096;

// The result a delivery report of Kind carries: the message's own (Given), else the values',
// else the kind's default.
inline uint32_t SimCmiDeliveryCode(SimCmiKind Kind, std::optional<uint32_t> Given,
                                   const SimCmiValues& Values)
{
    return Given.value_or(Values.Code.value_or(SimCmiKindOf(Kind).Code));
}

// The node's values of Kind, each checked (std::runtime_error naming its line).
SimCmiValues SimCmiReadValues(SimCmiKind Kind, const CSimCfgNode& Node);
// The names a node of Kind may hold: Common, then those of the kind's values.
std::vector<const char*> SimCmiValueNames(SimCmiKind Kind, std::vector<const char*> Common);
