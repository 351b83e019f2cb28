// The messaging pool (not installed): the one pool of the process from which every messaging
// client takes its payload buffers.
#pragma once

#include "Qmf/CQmfPool.h"
#include "Qmf/TQmfRef.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace Tavrin::QuillmorDotNet {

// Made on the first call (by the first MsgIClient), "CmiClient", holding at most 2 MiB; it lives
// until the process ends.
CQmfPool* MsgIPool();

// A buffer of the messaging pool (OdaT: CQmfSegOda or CQmfAdjSegOda) holding a copy of the Len
// bytes at DataP; std::bad_alloc when the pool refuses.
template <typename OdaT> TQmfRef<OdaT> MsgIPoolCopy(const uint8_t* DataP, size_t Len)
{
    if (Len > UINT32_MAX) throw std::bad_alloc();
    CQmfPool* PoolP = MsgIPool();
    TQmfRef<OdaT> OdaP = new (PoolP) OdaT(static_cast<uint32_t>(Len), PoolP);
    if (Len) std::memcpy(OdaP->DataP(), DataP, Len);
    return OdaP;
}

} // namespace Tavrin::QuillmorDotNet
