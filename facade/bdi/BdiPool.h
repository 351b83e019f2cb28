// The billing data pool (not installed): the one pool of the process from which every billing
// data client takes its PDUs and the record sets it receives.
#pragma once

#include "Qmf/CQmfPool.h"

namespace Tavrin::QuillmorDotNet {

// Made on the first call (by the first BdiClient), "BdiClient", growing to at most 2 MiB; it
// lives until the process ends.
CQmfPool* BdiPool();

} // namespace Tavrin::QuillmorDotNet
