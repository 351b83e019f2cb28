// Messages of the platform errors that the library composes itself.
#include "Tavrin/PlatformExceptions.h"

namespace Tavrin::QuillmorDotNet {

ObjectDisposedException::ObjectDisposedException(std::string ObjectName)
    : m_ObjectName(std::move(ObjectName)), m_Message(m_ObjectName + " has been disposed.")
{
}

} // namespace Tavrin::QuillmorDotNet
