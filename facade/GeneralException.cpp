// GeneralException: a code and a message given by the thrower or composed from the code.
#include "Tavrin/GeneralException.h"

#include "facade/FacadeText.h"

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

} // namespace Tavrin::QuillmorDotNet
