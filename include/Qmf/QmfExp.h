// The Exp form of configuration images: an unsigned 32-bit value in 1 to 5 bytes, 7 bits per
// byte, least significant group first, bit 7 set on every byte but the last.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t QmfExpMaxSize = 5;

constexpr uint32_t QmfExpSize(uint32_t Val)
{
    return Val < (1u << 7)    ? 1
           : Val < (1u << 14) ? 2
           : Val < (1u << 21) ? 3
           : Val < (1u << 28) ? 4
                              : 5;
}

// Writes QmfExpSize(Val) bytes at DstP and returns their number.
inline uint32_t QmfToExp(uint8_t* DstP, uint32_t Val)
{
    uint32_t Len = 0;
    while (Val >= 0x80) {
        DstP[Len++] = static_cast<uint8_t>(Val | 0x80);
        Val >>= 7;
    }
    DstP[Len++] = static_cast<uint8_t>(Val);
    return Len;
}

// Reads one value and returns the bytes consumed: it stops after a byte without bit 7 or after
// the fifth byte, of which only the low 4 bits fit the value. The input must hold a complete
// value; for outside input use the bounded form below.
inline uint32_t QmfFromExp(const uint8_t* SrcP, uint32_t* ValP)
{
    uint32_t Val = 0;
    for (uint32_t i = 0; i < QmfExpMaxSize - 1; ++i) {
        const uint32_t Byte = SrcP[i];
        Val |= (Byte & 0x7F) << (7 * i);
        if (Byte < 0x80) {
            *ValP = Val;
            return i + 1;
        }
    }
    *ValP = Val | (uint32_t{SrcP[QmfExpMaxSize - 1]} << 28);
    return QmfExpMaxSize;
}

// The same, reading no more than Avail bytes: returns 0 and leaves *ValP unchanged when the
// value does not end within them.
inline uint32_t QmfFromExp(const uint8_t* SrcP, size_t Avail, uint32_t* ValP)
{
    if (Avail >= QmfExpMaxSize) return QmfFromExp(SrcP, ValP);
    for (size_t i = 0; i < Avail; ++i) {
        if (SrcP[i] < 0x80) return QmfFromExp(SrcP, ValP);
    }
    return 0;
}
