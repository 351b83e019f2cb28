// The status codes of a message-status request (the status of its message at the device): the
// one list from which the enumeration and its names come.
#pragma once

#include "Qmf/QmfEnumTable.h"

#include <cstdint>

// X(Name, Value).
#define CMI_MSG_X_STATUSES(X)                                                                      \
    X(Read, 0)                                                                                     \
    X(ReadPrivate, 1)                                                                              \
    X(RetranReq, 2)                                                                                \
    X(WrongPW, 3)                                                                                  \
    X(InvalidOpCode, 4)                                                                            \
    X(InvalidParam, 5)                                                                             \
    X(InvalidReq, 6)                                                                               \
    X(NoOtap, 7)

#define CMI_MSG_X_STATUS_MEMBER(Name, Value) Name = Value,
enum class CmiMsgXStatus : uint32_t
{
    CMI_MSG_X_STATUSES(CMI_MSG_X_STATUS_MEMBER)
};
#undef CMI_MSG_X_STATUS_MEMBER

// "Read", "ReadPrivate", ...
#define CMI_MSG_X_STATUS_NAME(Name, Value) {CmiMsgXStatus::Name, #Name},
inline constexpr TQmfEnumName<CmiMsgXStatus> CmiMsgXStatusNames[] = {
    CMI_MSG_X_STATUSES(CMI_MSG_X_STATUS_NAME)};
#undef CMI_MSG_X_STATUS_NAME
