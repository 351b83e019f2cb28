// QuillmorException and its sealed family classes, one per result-code family, whose Cause is
// the code read as the family's enumeration and whose Message is that code's member name.
#pragma once

#include "Tavrin/PlatformExceptions.h"
#include "Tavrin/QuillmorErrorCodes.h"
#include "Tavrin/StringArg.h"

#include <cstdint>

namespace Tavrin::QuillmorDotNet {

class QuillmorException : public ApplicationException
{
public:
    // FailCode 0. A null message raises ArgumentNullException for "msg".
    explicit QuillmorException(StringArg Msg);
    QuillmorException(int64_t FailCode, StringArg Msg);
    // The message is empty.
    explicit QuillmorException(int64_t FailCode);

    int64_t FailCode() const noexcept { return m_FailCode; }

protected:
    int64_t m_FailCode;
};

// The family classes: the code widens to FailCode as an unsigned 32-bit value; Cause() gives it
// back. The message is the enumeration member with that value, or its decimal number.
#define QUILLMOR_FAMILY_EXCEPTION(Class, Code)                                                     \
    class Class final : public QuillmorException                                                   \
    {                                                                                              \
    public:                                                                                        \
        explicit Class(Code Failure);                                                              \
        Code Cause() const noexcept                                                                \
        {                                                                                          \
            return static_cast<Code>(static_cast<uint32_t>(m_FailCode));                           \
        }                                                                                          \
    };

QUILLMOR_FAMILY_EXCEPTION(QmfException, QmfErrorCode)
QUILLMOR_FAMILY_EXCEPTION(ZerERException, ZerERErrorCode)
QUILLMOR_FAMILY_EXCEPTION(SsiException, SsiErrorCode)
QUILLMOR_FAMILY_EXCEPTION(BmiException, BmiErrorCode)
QUILLMOR_FAMILY_EXCEPTION(CmiException, CmiErrorCode)
QUILLMOR_FAMILY_EXCEPTION(DpiException, DpiErrorCode)
QUILLMOR_FAMILY_EXCEPTION(SqiException, SqiErrorCode)
QUILLMOR_FAMILY_EXCEPTION(SdiException, SdiErrorCode)
QUILLMOR_FAMILY_EXCEPTION(FspException, FspErrorCode)

} // namespace Tavrin::QuillmorDotNet
