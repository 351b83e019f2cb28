// Wire order of PDU bodies, records and configuration images: fields are converted in place
// between host order and most-significant-byte-first.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

// QmfByteSwap reverses the bytes of a 16-, 32- or 64-bit field in place, or returns a 16- or
// 32-bit value with its bytes reversed. QmfToXdr and QmfFromXdr are the same operation under
// names that state the direction at the call site. These are for little-endian hosts, the only
// ones the system runs on.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "wire-order conversion assumes a little-endian host");

namespace QmfXdrDetail {
template <typename T>
constexpr bool IsField = std::is_integral_v<T> &&
                         (sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
}

// Any 16-, 32- or 64-bit integer field, signed or not.
template <typename T, std::enable_if_t<QmfXdrDetail::IsField<T>, int> = 0>
inline void QmfByteSwap(T* ValP)
{
    T Val = *ValP;
    if constexpr (sizeof(T) == 2)
        Val = static_cast<T>(__builtin_bswap16(static_cast<uint16_t>(Val)));
    else if constexpr (sizeof(T) == 4)
        Val = static_cast<T>(__builtin_bswap32(static_cast<uint32_t>(Val)));
    else
        Val = static_cast<T>(__builtin_bswap64(static_cast<uint64_t>(Val)));
    *ValP = Val;
}

constexpr uint16_t QmfByteSwap(uint16_t Val)
{
    return __builtin_bswap16(Val);
}
constexpr uint32_t QmfByteSwap(uint32_t Val)
{
    return __builtin_bswap32(Val);
}
constexpr int16_t QmfByteSwap(int16_t Val)
{
    return static_cast<int16_t>(__builtin_bswap16(static_cast<uint16_t>(Val)));
}
constexpr int32_t QmfByteSwap(int32_t Val)
{
    return static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(Val)));
}

template <typename T> inline auto QmfToXdr(T Field) -> decltype(QmfByteSwap(Field))
{
    return QmfByteSwap(Field);
}
template <typename T> inline auto QmfFromXdr(T Field) -> decltype(QmfByteSwap(Field))
{
    return QmfByteSwap(Field);
}

// 8-byte floating-point fields travel as the sender's in-memory bytes.
inline void QmfToXdr(double*) {}
inline void QmfFromXdr(double*) {}

// Stores Val most significant byte first at DstP; returns the 4 bytes written.
inline uint32_t QmfToXdr(uint8_t* DstP, uint32_t Val)
{
    Val = __builtin_bswap32(Val);
    std::memcpy(DstP, &Val, sizeof Val);
    return sizeof Val;
}

// Reads 4 bytes, most significant first, into *ValP; returns the 4 bytes read.
inline uint32_t QmfFromXdr(const uint8_t* SrcP, uint32_t* ValP)
{
    uint32_t Val;
    std::memcpy(&Val, SrcP, sizeof Val);
    *ValP = __builtin_bswap32(Val);
    return sizeof Val;
}

// The constant-expression form, for wire-order constants in case labels and tables. It has no
// 64-bit form: a 64-bit argument does not compile.
constexpr uint16_t QmfByteSwapSC(uint16_t Val)
{
    return QmfByteSwap(Val);
}
constexpr uint32_t QmfByteSwapSC(uint32_t Val)
{
    return QmfByteSwap(Val);
}
constexpr int16_t QmfByteSwapSC(int16_t Val)
{
    return QmfByteSwap(Val);
}
constexpr int32_t QmfByteSwapSC(int32_t Val)
{
    return QmfByteSwap(Val);
}
template <typename T, std::enable_if_t<std::is_integral_v<T> && sizeof(T) == 8, int> = 0>
T QmfByteSwapSC(T Val) = delete;
