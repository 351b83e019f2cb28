// Zero-filled heap memory for process buffers (not installed), large blocks kept for reuse.
#pragma once

#include <cstddef>

// Len zero-filled bytes, or null. Blocks of BigBlockMin bytes or more are a power of two long
// and come from those released earlier when one of that length is kept, so that a program that
// moves large files touches the same memory again instead of faulting fresh pages in for every
// buffer (and unmapping them after). *CapP gets the block's length, for QmfBigRelease.
// With Zero false the bytes are left as they are, for a caller that writes them all.
void* QmfBigAlloc(size_t Len, size_t* CapP, bool Zero = true);
// Keeps a large block while no more than BigKeptMax bytes are kept, else frees it.
void QmfBigRelease(void* BlockP, size_t Cap);

constexpr size_t BigBlockMin = size_t(64) << 10;
constexpr size_t BigKeptMax = size_t(64) << 20;
