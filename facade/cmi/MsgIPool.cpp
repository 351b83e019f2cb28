// The messaging pool.
#include "facade/cmi/MsgIPool.h"

namespace Tavrin::QuillmorDotNet {

namespace {

constexpr uint32_t MsgIPoolBytes = 2097152;

} // namespace

CQmfPool* MsgIPool()
{
    // Never released: buffers of the pool may be held until the process ends.
    static CQmfPool* const PoolP = [] {
        TQmfRef<CQmfPool> NewP = QmfCreateMallocPool(MsgIPoolBytes, false, "CmiClient");
        NewP->AddRef();
        return NewP.Get();
    }();
    return PoolP;
}

} // namespace Tavrin::QuillmorDotNet
