// The status display interface's result codes (family A): the one table from which the native
// constants SdiRc::Name, the public enumeration and the name lookup are generated.
#pragma once

#include "Qmf/QmfCodeFamily.h"

#include <cstdint>

// Each entry is X(Name, Value, Meaning).
#define SDI_ERROR_CODE_TABLE(X)                                                                    \
    X(FileLocked, 0x41A00000, "file locked")                                                       \
    X(ComputerNotFound, 0x41A00005, "computer not found")                                          \
    X(UnrecognizedPdu, 0x41A0000A, "unrecognised PDU")                                             \
    X(UnexpectedRequest, 0x41A0000B, "unexpected request")                                         \
    X(UnexpectedEvent, 0x41A0000C, "unexpected event")                                             \
    X(UnexpectedResponse, 0x41A0000D, "unexpected response")                                       \
    X(AccessDenied, 0x41A00013, "access denied")                                                   \
    X(InvalidLogin, 0x41A00014, "invalid login")                                                   \
    X(ConnectionLost, 0x41A00019, "connection lost")                                               \
    X(OutOfBuffers, 0x41A0001B, "out of buffers")                                                  \
    X(UnsupportedRequest, 0x41A0001D, "request not supported")                                     \
    X(UnsupportedTransport, 0x41A0001E, "transport not supported")

namespace SdiRc {
SDI_ERROR_CODE_TABLE(QMF_CODE_CONSTANT)
}

QMF_DECLARE_CODE_FAMILY(SdiErrorCode)
