// The messaging enumerations, each one list, from which the public enumerations and their name
// tables come (Tavrin/MsgIEnumerations.h) and the tools take their names and choices. The status
// codes of a message-status request are CMI_MSG_X_STATUSES (CmiMsgXStatus.h).
#pragma once

#include "Qmf/FlexSuiteTables.h"
#include "Qmf/QmfAddressType.h"

// The type of a message, the byte of its head: X(Name, Value).
#define CMI_MSG_TYPES(X)                                                                           \
    X(Fwd_Tone, 0)                                                                                 \
    X(Fwd_ShortNumeric, 1)                                                                         \
    X(Fwd_Numeric, 2)                                                                              \
    X(Fwd_Alphanumeric, 3)                                                                         \
    X(Fwd_Best, 4)                                                                                 \
    X(Fwd_ShortData, 5)                                                                            \
    X(Fwd_Binary, 6)                                                                               \
    X(Fwd_Secure, 7)

// How a message is to be delivered: X(Name, Value). Only the low 16 bits reach a message head.
#define CMI_MSG_FLAGS(X)                                                                           \
    X(NoFlags, 0)                                                                                  \
    X(NotifyUponAck, 0x1)                                                                          \
    X(NotifyUponRead, 0x2)                                                                         \
    X(NotifyDeliverRXP, 0x4)                                                                       \
    X(MultipleChoice, 0x8)                                                                         \
    X(AllowTrunc, 0x10)                                                                            \
    X(AckRequired, 0x20)                                                                           \
    X(Reserve1, 0x40)                                                                              \
    X(Reserve2, 0x80)                                                                              \
    X(Reserve3, 0x100)                                                                             \
    X(Reserve4, 0x200)                                                                             \
    X(Reserve5, 0x400)                                                                             \
    X(Reserve6, 0x800)                                                                             \
    X(Reserve7, 0x1000)                                                                            \
    X(Reserve8, 0x2000)                                                                            \
    X(Reserve9, 0x4000)                                                                            \
    X(FSEncodeMsg, 0x8000)                                                                         \
    X(EncryptMsg, 0x10000)

// The networks over which a message may reach its device: X(Name, Value).
#define CMI_SERVICE_LEVEL_FLAGS(X)                                                                 \
    X(NoFlags, 0)                                                                                  \
    X(HomeNetwork, 0x1)                                                                            \
    X(Roaming, 0x2)                                                                                \
    X(CampusNetwork, 0x4)                                                                          \
    X(Reserve1, 0x8)                                                                               \
    X(Reserve2, 0x10)                                                                              \
    X(Reserve3, 0x20)                                                                              \
    X(Reserve4, 0x40)                                                                              \
    X(Reserve5, 0x80)                                                                              \
    X(Reserve6, 0x100)                                                                             \
    X(Reserve7, 0x200)                                                                             \
    X(Reserve8, 0x400)                                                                             \
    X(Reserve9, 0x800)                                                                             \
    X(Reserve10, 0x1000)                                                                           \
    X(Reserve11, 0x2000)                                                                           \
    X(Reserve12, 0x4000)                                                                           \
    X(LimitedRoaming, 0x8000)

// The services an alias may not be reached through, as the provisioning records keep them too:
// X(Name, Value).
#define QUILLMOR_ALIAS_DISALLOW_FLAGS(X)                                                           \
    X(DisallowEmail, 0x4000000)                                                                    \
    X(DisallowPager, 0x8000000)                                                                    \
    X(DisallowMDT, 0x10000000)                                                                     \
    X(DisallowSDP, 0x20000000)                                                                     \
    X(DisallowTAP, 0x40000000)                                                                     \
    X(DisallowTNPP, 0x80000000)

// The flags of an alias and of its records: X(Name, Value).
#define CMI_ALIAS_FLAGS(X)                                                                         \
    X(None, 0)                                                                                     \
    X(Silent, 0x1)                                                                                 \
    X(BruteForce, 0x2)                                                                             \
    X(Detailed, 0x4)                                                                               \
    QUILLMOR_ALIAS_DISALLOW_FLAGS(X)

// The address types of messages as the interface names them: X(Name, Value), the values those
// of the framework's address types; what the framework calls internal is the enterprise here.
#define CMI_ADDRESS_TYPES(X)                                                                       \
    X(Email, QmfAddr_Email)                                                                        \
    X(Pager, QmfAddr_Pager)                                                                        \
    X(WCTP, QmfAddr_WCTP)                                                                          \
    X(IM, QmfAddr_IM)                                                                              \
    X(Fax, QmfAddr_Fax)                                                                            \
    X(Phone, QmfAddr_Phone)                                                                        \
    X(SDP, QmfAddr_SDP)                                                                            \
    X(MDT, QmfAddr_MDT)                                                                            \
    X(TNPP, QmfAddr_TNPP)                                                                          \
    X(TAP, QmfAddr_TAP)                                                                            \
    X(Unknown, QmfAddr_Unknown)                                                                    \
    X(Enterprise, QmfAddr_Internal)

// The type of a message's contents as the interface names it: X(Name, Value), the values those
// of the payload codecs' content formats.
#define CMI_ENCODING_TYPES(X)                                                                      \
    X(PlainTxt, ContentFormat_PlainText)                                                           \
    X(Binary, ContentFormat_Binary)                                                                \
    X(VCalendar, ContentFormat_VCalendar)                                                          \
    X(VCard, ContentFormat_VCard)                                                                  \
    X(Gif, ContentFormat_Gif)                                                                      \
    X(Jpeg, ContentFormat_Jpeg)                                                                    \
    X(FlexSuite, ContentFormat_FlexSuite)                                                          \
    X(Unknown, ContentFormat_Unknown)

// What a sender asks of the answers to a message: X(Name, Value).
#define CMI_MESSAGE_FLAGS(X)                                                                       \
    X(None, 0)                                                                                     \
    X(AckReceipt, 0x1)                                                                             \
    X(ReadReceipt, 0x2)                                                                            \
    X(RetMsgDetail, 0x4)                                                                           \
    X(AckRequired, 0x8)                                                                            \
    X(RspAllowed, 0x10)                                                                            \
    X(TruncAllowed, 0x20)                                                                          \
    X(AllowCannedRsps, 0x40)
