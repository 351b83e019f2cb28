// CRC-16/ARC from a 256-entry table, and the framework's CRC-32 variant.
#include "Qmf/QmfCrc.h"

#include <array>
#include <cstring>
#include <zlib.h>

namespace {
constexpr std::array<uint16_t, 256> MakeCrc16Table()
{
    std::array<uint16_t, 256> Table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t Crc = i;
        for (int Bit = 0; Bit < 8; ++Bit)
            Crc = (Crc >> 1) ^ (0xA001u & (0u - (Crc & 1)));
        Table[i] = static_cast<uint16_t>(Crc);
    }
    return Table;
}
constexpr std::array<uint16_t, 256> kCrc16Table = MakeCrc16Table();

using Crc32Table = std::array<std::array<uint32_t, 256>, 16>;

// Table k advances a byte through k further zero bytes, so 16 bytes fold in one step.
constexpr Crc32Table MakeCrc32Tables()
{
    Crc32Table T{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t Crc = i;
        for (int Bit = 0; Bit < 8; ++Bit)
            Crc = (Crc >> 1) ^ (0xEDB88320u & (0u - (Crc & 1)));
        T[0][i] = Crc;
    }
    for (size_t k = 1; k < T.size(); ++k)
        for (uint32_t i = 0; i < 256; ++i)
            T[k][i] = (T[k - 1][i] >> 8) ^ T[0][T[k - 1][i] & 0xFF];
    return T;
}
constexpr Crc32Table kCrc32Tables = MakeCrc32Tables();

inline uint32_t Fold4(uint32_t Word, size_t Table)
{
    const auto& T = kCrc32Tables;
    return T[Table + 3][Word & 0xFF] ^ T[Table + 2][(Word >> 8) & 0xFF] ^
           T[Table + 1][(Word >> 16) & 0xFF] ^ T[Table][Word >> 24];
}
} // namespace

uint16_t QmfGenCrc16(size_t Length, const void* BufferP, uint16_t Crc)
{
    const uint8_t* P = static_cast<const uint8_t*>(BufferP);
    for (size_t i = 0; i < Length; ++i)
        Crc = static_cast<uint16_t>((Crc >> 8) ^ kCrc16Table[(Crc ^ P[i]) & 0xFF]);
    return Crc;
}

void QmfSetCrc16(size_t Length, void* BufferP, uint16_t Crc)
{
    uint8_t* P = static_cast<uint8_t*>(BufferP);
    Crc = QmfGenCrc16(Length, P, Crc);
    P[Length] = static_cast<uint8_t>(Crc);
    P[Length + 1] = static_cast<uint8_t>(Crc >> 8);
}

uint32_t QmfGenCrc32Sliced(size_t Len, const void* DataP)
{
    const uint8_t* P = static_cast<const uint8_t*>(DataP);
    uint32_t Crc = 0;
    for (; Len >= 16; Len -= 16, P += 16) {
        uint32_t W[4];
        std::memcpy(W, P, sizeof W);
        Crc = Fold4(W[0] ^ Crc, 12) ^ Fold4(W[1], 8) ^ Fold4(W[2], 4) ^ Fold4(W[3], 0);
    }
    for (; Len > 0; --Len, ++P)
        Crc = (Crc >> 8) ^ kCrc32Tables[0][(Crc ^ *P) & 0xFF];
    return Crc;
}

// zlib inverts the register before and after; inverting around its call cancels both. zlib treats a
// null buffer as a request for its initial value, hence the early return.
uint32_t QmfGenCrc32(size_t Len, const void* DataP)
{
    if (Len == 0) return 0;
    return static_cast<uint32_t>(crc32_z(0xFFFFFFFFul, static_cast<const Bytef*>(DataP),
                                         static_cast<z_size_t>(Len))) ^
           0xFFFFFFFFu;
}
