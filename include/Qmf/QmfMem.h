// Memory fill, copy, mask, compare and search helpers over arrays of 8-, 16-, 32- and 64-bit
// elements, and rounding of lengths and addresses to an alignment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace QmfMemDetail {
template <typename T>
using Elem = std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, T>;
} // namespace QmfMemDetail

// Val is passed by reference so that the 64-bit form takes it the same way as the others.
template <typename T> inline void QmfSetMem(T* MemP, const QmfMemDetail::Elem<T>& Val, size_t Cnt)
{
    for (size_t i = 0; i < Cnt; ++i)
        MemP[i] = Val;
}

// The arrays must not overlap.
template <typename T> inline void QmfCpyMem(T* DstP, const QmfMemDetail::Elem<T>* SrcP, size_t Cnt)
{
    std::memcpy(DstP, SrcP, Cnt * sizeof(T));
}

template <typename T> inline void QmfAndMem(T* MemP, const QmfMemDetail::Elem<T>& Val, size_t Cnt)
{
    for (size_t i = 0; i < Cnt; ++i)
        MemP[i] = static_cast<T>(MemP[i] & Val);
}

template <typename T> inline void QmfXorMem(T* MemP, const QmfMemDetail::Elem<T>& Val, size_t Cnt)
{
    for (size_t i = 0; i < Cnt; ++i)
        MemP[i] = static_cast<T>(MemP[i] ^ Val);
}

inline void QmfCpyMemBest(void* DstP, const void* SrcP, size_t ByteCnt)
{
    std::memcpy(DstP, SrcP, ByteCnt);
}

// Zeroes Size bytes at any alignment. memset already uses the widest stores that fit (a single
// store for 1, 2, 4 and 8 bytes when Size is a constant).
inline void QmfZeroBest(void* DataP, size_t Size)
{
    std::memset(DataP, 0, Size);
}

// Compares two multi-word numbers of Count 32-bit words, the last word the most significant.
// Returns 0 when equal, otherwise Src1 - Src2 of the first differing word from the top,
// saturated to the signed 32-bit range so that the sign always gives the order.
inline int32_t QmfMemCmp(const uint32_t* Src1P, const uint32_t* Src2P, size_t Count)
{
    while (Count-- > 0) {
        if (Src1P[Count] == Src2P[Count]) continue;
        const int64_t Diff = int64_t{Src1P[Count]} - int64_t{Src2P[Count]};
        if (Diff > INT32_MAX) return INT32_MAX;
        if (Diff < INT32_MIN) return INT32_MIN;
        return static_cast<int32_t>(Diff);
    }
    return 0;
}

// Whether Value is one of the Count values at ValuesP.
inline bool ScanMatch(const uint32_t* ValuesP, size_t Count, uint32_t Value)
{
    for (size_t i = 0; i < Count; ++i)
        if (ValuesP[i] == Value) return true;
    return false;
}

// Align must be a power of two.
constexpr size_t QmfAdjLen(size_t BufLen, size_t Align)
{
    return (BufLen + Align - 1) & ~(Align - 1);
}

template <typename T> inline T* QmfAdjPtr(T* BufP, size_t Align)
{
    const uintptr_t Addr = reinterpret_cast<uintptr_t>(BufP);
    return reinterpret_cast<T*>((Addr + Align - 1) & ~uintptr_t(Align - 1));
}
