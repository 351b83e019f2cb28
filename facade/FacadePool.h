// The pools that public classes of one interface share in a process (not installed).
#pragma once

#include <cstdint>

class CQmfPool;

namespace Tavrin::QuillmorDotNet {

// A malloc pool holding at most Bytes, named NameP, that is never released: buffers of it may be
// held until the process ends. For a function-local static of the interface's own.
CQmfPool* MakeProcessPool(uint32_t Bytes, const char* NameP);

} // namespace Tavrin::QuillmorDotNet
