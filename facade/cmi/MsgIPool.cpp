// The messaging pool.
#include "facade/cmi/MsgIPool.h"

#include "facade/FacadePool.h"

namespace Tavrin::QuillmorDotNet {

namespace {

// Makes the process's one messaging pool on the first call, even when first calls race between
// threads.
constexpr uint32_t MsgIPoolBytes = 2097152;

} // namespace

CQmfPool* MsgIPool()
{
    static CQmfPool* const PoolP = MakeProcessPool(MsgIPoolBytes, "CmiClient");
    return PoolP;
}

} // namespace Tavrin::QuillmorDotNet
