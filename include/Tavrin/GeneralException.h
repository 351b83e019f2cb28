// GeneralException, raised for a failed native operation, and its two specialisations for a value
// of the wrong type and for a configuration parse error.
#pragma once

#include "Tavrin/PlatformExceptions.h"
#include "Tavrin/StringArg.h"

#include <cstdint>
#include <string>

namespace Tavrin::QuillmorDotNet {

class GeneralException : public ApplicationException
{
public:
    // FailCode 0. A null message raises ArgumentNullException for "msg".
    explicit GeneralException(StringArg Msg);
    GeneralException(int64_t FailCode, StringArg Msg);
    // The default message names the code.
    explicit GeneralException(int64_t FailCode);
    // A failure whose cause the library knows in words (a failed connection's, for example
    // "10.1.2.3:50204: connect: Connection refused"): the message is Msg followed by the reason.
    GeneralException(int64_t FailCode, StringArg Msg, std::string Reason);

    int64_t FailCode() const noexcept { return m_FailCode; }
    // Why the operation failed, when the library knows more than the code says; else empty.
    const std::string& Reason() const noexcept { return m_Reason; }

private:
    int64_t m_FailCode;
    std::string m_Reason;
};

class WrongValueTypeException : public GeneralException
{
public:
    explicit WrongValueTypeException(StringArg Msg) : GeneralException(Msg) {}
    WrongValueTypeException(int64_t FailCode, StringArg Msg) : GeneralException(FailCode, Msg) {}
};

class ParsingException : public GeneralException
{
public:
    ParsingException(int64_t LineNum, int64_t FailCode, StringArg Msg)
        : GeneralException(FailCode, Msg), m_LineNum(LineNum)
    {
    }
    ParsingException(int64_t LineNum, int64_t FailCode)
        : GeneralException(FailCode), m_LineNum(LineNum)
    {
    }

    int64_t LineNum() const noexcept { return m_LineNum; }

private:
    int64_t m_LineNum;
};

} // namespace Tavrin::QuillmorDotNet
