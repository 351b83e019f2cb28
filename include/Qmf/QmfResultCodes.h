// Native result codes of the framework (QmfRc), transport (TriRc) and payload-codec (FspRc)
// families, generated from the code tables. Native operations return these as 32-bit values; 0 is
// success.
#pragma once

#include "Qmf/QmfCodeFamily.h"
#include "Qmf/QmfCodeTables.h"

#include <cstdint>

constexpr uint32_t QmfSuccess = 0;

namespace QmfRc {
QMF_ERROR_CODE_TABLE(QMF_CODE_CONSTANT)
}

namespace TriRc {
ZERER_ERROR_CODE_TABLE(QMF_CODE_CONSTANT)
// Outside the layout: ends the transactions of a session that is gone for good.
constexpr uint32_t SessionEnded = 0x84000008;
} // namespace TriRc

namespace FspRc {
FSP_ERROR_CODE_TABLE(QMF_CODE_CONSTANT)
}

// Outside the layout: an actor start or stop that did not reach the expected state.
constexpr uint32_t QmfActorStateFailure = 0xFFFFFFFF;

// Family digit (bits 23-20) of a code of the library's layout.
constexpr uint32_t QmfCodeFamilyOf(uint32_t Code)
{
    return (Code >> 20) & 0xF;
}

QMF_DECLARE_CODE_FAMILY(QmfErrorCode)
QMF_DECLARE_CODE_FAMILY(ZerERErrorCode)
QMF_DECLARE_CODE_FAMILY(FspErrorCode)
