// The shared empty event argument.
#include "Tavrin/EventArgs.h"

namespace Tavrin::QuillmorDotNet {

const std::shared_ptr<EventArgs>& EventArgs::Empty()
{
    static const std::shared_ptr<EventArgs> Instance = std::make_shared<EventArgs>();
    return Instance;
}

} // namespace Tavrin::QuillmorDotNet
