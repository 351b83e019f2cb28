// Public result-code enumerations, generated from the same tables as the native constants.
#pragma once

#include "Interface/SsiResultCodes.h"
#include "Qmf/QmfResultCodes.h"

namespace Tavrin::QuillmorDotNet {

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

enum class FspErrorCode : uint32_t
{
    Success = 0,
    FSP_ERROR_CODE_TABLE(QMF_CODE_ENUMERATOR)
};

} // namespace Tavrin::QuillmorDotNet
