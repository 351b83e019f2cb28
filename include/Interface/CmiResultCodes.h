// The messaging interface's result codes (family 7): the one table from which the native
// constants CmiRc::Name, the public enumeration and the name lookup are generated.
#pragma once

#include "Qmf/QmfCodeFamily.h"

#include <cstdint>

// Each entry is X(Name, Value, Meaning).
#define CMI_ERROR_CODE_TABLE(X)                                                                    \
    X(UnrecognizedPdu, 0x41700000, "unrecognised PDU")                                             \
    X(UnexpectedResponse, 0x41700001, "unexpected response")                                       \
    X(NoSuchDevice, 0x41700002, "no such device")                                                  \
    X(DeviceNotRegistered, 0x41700003, "device not registered")                                    \
    X(DeviceNotEnabled, 0x41700004, "device not enabled")                                          \
    X(DeliveryFailed, 0x41700005, "delivery failed")                                               \
    X(DecodeError, 0x41700006, "decode error")                                                     \
    X(InvalidCookie, 0x41700007, "invalid cookie")                                                 \
    X(NoCookie, 0x41700008, "no cookie")                                                           \
    X(SifAlreadyBound, 0x41700009, "interface service already bound")                              \
    X(UnBoundSif, 0x4170000A, "interface service not bound")                                       \
    X(InvalidAppID, 0x4170000B, "invalid application id")                                          \
    X(UnSetAppID, 0x4170000C, "application id not set")                                            \
    X(UnknownMessageID, 0x4170000D, "unknown message id")                                          \
    X(OTADeadlineReached, 0x4170000E, "over-the-air deadline reached")                             \
    X(DeviceQueueFull, 0x4170000F, "device queue full")                                            \
    X(EncryptionFailed, 0x41700010, "encryption failed")                                           \
    X(DecryptionFailed, 0x41700011, "decryption failed")                                           \
    X(TransactionNotSupported, 0x41700012, "transaction not supported")                            \
    X(MessageBumped, 0x41700013, "message bumped")                                                 \
    X(ForwardMessageQueued, 0x41700100, "forward message queued")

namespace CmiRc {
// Expands the table once per row, with QMF_CODE_CONSTANT turning each name and value into a
// constant. The enclosing namespace keeps such general names as DecodeError or NoCookie out of the
// global scope. A row's name becomes an identifier, so it must be unique in the table. The values
// run without a gap from 0x41700000 to 0x41700013, then jump to 0x41700100 for
// ForwardMessageQueued, so a code's position in the table cannot be worked out from its value.
CMI_ERROR_CODE_TABLE(QMF_CODE_CONSTANT)
}

// Stands after the namespace is closed, so the family is not declared inside CmiRc. It is given
// the family's name and not the table: a new row changes the constants above without any edit
// here.
QMF_DECLARE_CODE_FAMILY(CmiErrorCode)
