// Public result-code enumerations, generated from the same tables as the native constants.
#pragma once

#include "Interface/BmiResultCodes.h"
#include "Interface/CmiResultCodes.h"
#include "Interface/DpiResultCodes.h"
#include "Interface/SdiResultCodes.h"
#include "Interface/SqiResultCodes.h"
#include "Interface/SsiResultCodes.h"
#include "Qmf/QmfResultCodes.h"

namespace Tavrin::QuillmorDotNet {

// Pairs a hand-written zero with the members the family's table expands to, as do the enums below,
// so a code added to a table needs no edit here. The fixed uint32_t base lets Cause() cast back
// any 32-bit code, even one without a member.
enum class QmfErrorCode : uint32_t
{
    Success = 0,
    QMF_ERROR_CODE_TABLE(QMF_CODE_ENUMERATOR)
};

enum class ZerERErrorCode : uint32_t
{
    Success = 0,
    ZERER_ERROR_CODE_TABLE(QMF_CODE_ENUMERATOR)
};

enum class SsiErrorCode : uint32_t
{
    Success = 0,
    SSI_ERROR_CODE_TABLE(QMF_CODE_ENUMERATOR)
};

enum class BmiErrorCode : uint32_t
{
    Success = 0,
    BMI_ERROR_CODE_TABLE(QMF_CODE_ENUMERATOR)
};

enum class CmiErrorCode : uint32_t
{
    Success = 0,
    // The table must not yield a second Success, which would not compile.
    CMI_ERROR_CODE_TABLE(QMF_CODE_ENUMERATOR)
};

enum class DpiErrorCode : uint32_t
{
    Success = 0,
    DPI_ERROR_CODE_TABLE(QMF_CODE_ENUMERATOR)
};

enum class SqiErrorCode : uint32_t
{
    Success = 0,
    SQI_ERROR_CODE_TABLE(QMF_CODE_ENUMERATOR)
};

enum class SdiErrorCode : uint32_t
{
    Success = 0,
    SDI_ERROR_CODE_TABLE(QMF_CODE_ENUMERATOR)
};

// Being scoped, the families can share member names such as Success without a clash.
enum class FspErrorCode : uint32_t
{
    Success = 0,
    FSP_ERROR_CODE_TABLE(QMF_CODE_ENUMERATOR)
};

} // namespace Tavrin::QuillmorDotNet
