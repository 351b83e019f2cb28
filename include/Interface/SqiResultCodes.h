// The queue statistics interface's result codes (family 9): the one table from which the native
// constants SqiRc::Name, the public enumeration and the name lookup are generated.
#pragma once

#include "Qmf/QmfCodeFamily.h"

#include <cstdint>

// Each entry is X(Name, Value, Meaning).
#define SQI_ERROR_CODE_TABLE(X)                                                                    \
    X(FileLocked, 0x41900000, "file locked")                                                       \
    X(ComputerNotFound, 0x41900005, "computer not found")                                          \
    X(UnrecognizedPdu, 0x4190000A, "unrecognised PDU")                                             \
    X(UnexpectedResult, 0x4190000B, "unexpected result")                                           \
    X(UnexpectedEvent, 0x4190000C, "unexpected event")                                             \
    X(UnexpectedResponse, 0x4190000D, "unexpected response")                                       \
    X(AccessDenied, 0x41900013, "access denied")                                                   \
    X(InvalidLogin, 0x41900014, "invalid login")                                                   \
    X(ConnectionLost, 0x41900019, "connection lost")                                               \
    X(OutOfBuffers, 0x4190001B, "out of buffers")                                                  \
    X(UnsupportedRequest, 0x4190001D, "request not supported")                                     \
    X(UnsupportedTransport, 0x4190001E, "transport not supported")

namespace SqiRc {
SQI_ERROR_CODE_TABLE(QMF_CODE_CONSTANT)
}

QMF_DECLARE_CODE_FAMILY(SqiErrorCode)
