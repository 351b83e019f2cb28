// The billing data enumerations, each one list, from which come the public enumerations
// (Tavrin/BdiEnumerations.h), their names and the tool's texts.
#pragma once

// What a billing record tells: X(Name, Value).
#define BDI_ACTIVITY_TYPES(X)                                                                      \
    X(ActNull, 0)                                                                                  \
    X(ActRegistration, 1)                                                                          \
    X(ActWRU, 2)                                                                                   \
    X(ActForwardMessageAccepted, 3)                                                                \
    X(ActForwardMessageQueued, 4)                                                                  \
    X(ActForwardMessageDelivered, 5)                                                               \
    X(ActForwardGOTAPQueued, 6)                                                                    \
    X(ActForwardGOTAPDelivered, 7)                                                                 \
    X(ActReverseMessageReceived, 8)                                                                \
    X(ActReverseMessageSent, 9)                                                                    \
    X(ActResponseMessageReceived, 10)                                                              \
    X(ActResponseMessageSent, 11)                                                                  \
    X(ActMCR, 12)                                                                                  \
    X(ActMsgRead, 13)                                                                              \
    X(ActMulticastACKReceived, 14)                                                                 \
    X(ActMulticastRead, 15)                                                                        \
    X(ActMulticastMCR, 16)                                                                         \
    X(ActMulticastACKSent, 17)                                                                     \
    X(ActCannedMessage, 18)                                                                        \
    X(ActRowAdded, 19)                                                                             \
    X(ActRowModified, 20)                                                                          \
    X(ActRowDeleted, 21)                                                                           \
    X(ActStatusUpdate, 22)                                                                         \
    X(ActForwardMsgClosed, 23)

// The flags of a billing record (a flag set): X(Name, Value).
#define BDI_FLAGS(X)                                                                               \
    X(None, 0)                                                                                     \
    X(Priority, 0x1)                                                                               \
    X(DeliveryRcpt, 0x2)                                                                           \
    X(ReadRcpt, 0x4)                                                                               \
    X(AllowCanRsp, 0x8)                                                                            \
    X(AckRequired, 0x10)                                                                           \
    X(RspAllowed, 0x20)                                                                            \
    X(RetMsgDetail, 0x40)                                                                          \
    X(TruncAllowed, 0x80)                                                                          \
    X(GatewayMsg, 0x8000)

#include <cstdint>

// Turns one X(Name, Value) row into one enumerator, so X(ActWRU, 2) becomes "ActWRU = 2,". The
// comma after the last row is harmless, since C++ allows a trailing comma in an enumerator list.
// The macro has to stay defined until the list has been expanded inside the enum, because the list
// macro looks up its X only at that point; the #undef afterwards keeps the helper's name out of
// the files that include this header.
#define QM_BDI_MEMBER(Name, Value) Name = Value,
// The native activity of a record (the public BdiActivityType is made from the same list).
enum class BdiActivity : uint32_t
{
    // Expands to ActNull = 0 through ActForwardMsgClosed = 23. Each value is written out in its
    // row, so moving a row changes nothing, while changing a number changes the meaning of the
    // Activity word that BdiRecord carries. A repeated name does not compile, but a repeated value
    // does, and gives two names to one activity. BdiRecord keeps Activity as a plain uint32_t, and
    // the fixed underlying type here lets any such word be cast to BdiActivity without loss: 24
    // converts and keeps its value though no enumerator names it, so a switch over a received
    // activity needs a path for unlisted values.
    BDI_ACTIVITY_TYPES(QM_BDI_MEMBER)
};
#undef QM_BDI_MEMBER
