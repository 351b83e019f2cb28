// GeneralException: a code and a message given by the thrower or composed from the code.
#include "Tavrin/GeneralException.h"

#include "facade/FacadeText.h"

#include <utility>

namespace Tavrin::QuillmorDotNet {

GeneralException::GeneralException(StringArg Msg)
    : ApplicationException(MessageText(Msg)), m_FailCode(0)
{
}

GeneralException::GeneralException(int64_t FailCode, StringArg Msg)
    : ApplicationException(MessageText(Msg)), m_FailCode(FailCode)
{
}

GeneralException::GeneralException(int64_t FailCode)
    : ApplicationException(DefaultFailMessage(FailCode)), m_FailCode(FailCode)
{
}

GeneralException::GeneralException(int64_t FailCode, StringArg Msg, std::string Reason)
    : ApplicationException(Reason.empty() ? MessageText(Msg) : MessageText(Msg) + " " + Reason),
      m_FailCode(FailCode), m_Reason(std::move(Reason))
{
}

} // namespace Tavrin::QuillmorDotNet
