// Process-wide start and stop of the ACE library, counted.
#pragma once

#include <cstdint>

// The call that raises the count to 1 initialises ACE and returns true; others return false.
// The arguments are accepted for compatibility and do not influence the start.
bool QmfStartAce(uint32_t PoolTotSize, uint32_t PoolBufSize, bool Swappable);

// The call that brings the count back to 0 finalises ACE and returns true; others return false.
// A call without a matching start does nothing.
bool QmfStopAce();
