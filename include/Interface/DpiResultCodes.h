// The provisioning interface's result codes (family 8): the one table from which the native
// constants DpiRc::Name, the public enumeration and the name lookup are generated.
#pragma once

#include "Qmf/QmfCodeFamily.h"

#include <cstdint>

// Each entry is X(Name, Value, Meaning).
#define DPI_ERROR_CODE_TABLE(X)                                                                    \
    X(UnrecognizedPdu, 0x41800000, "unrecognised PDU")                                             \
    X(UnexpectedResponse, 0x41800001, "unexpected response")                                       \
    X(InvalidReFLEXAddress, 0x41800002, "invalid device address")                                  \
    X(TransactionNotSupported, 0x41800003, "transaction not supported")

namespace DpiRc {
DPI_ERROR_CODE_TABLE(QMF_CODE_CONSTANT)
}

QMF_DECLARE_CODE_FAMILY(DpiErrorCode)
