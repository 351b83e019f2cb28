// Messages of the platform errors that the library composes itself.
#include "Tavrin/PlatformExceptions.h"

namespace Tavrin::QuillmorDotNet {

ObjectDisposedException::ObjectDisposedException(std::string ObjectName)
    : Exception(ObjectName + " has been disposed."), m_ObjectName(std::move(ObjectName))
{
}

} // namespace Tavrin::QuillmorDotNet
