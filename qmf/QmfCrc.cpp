// CRC-16/ARC from a 256-entry table, and the framework's CRC-32 variant through zlib, which
// is faster here than a slicing-by-16 table.
#include "Qmf/QmfCrc.h"

#include <array>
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

// zlib inverts the register before and after; inverting around its call cancels both. zlib
// answers a null buffer with its initial value, hence the early return.
uint32_t QmfGenCrc32(size_t Len, const void* DataP, uint32_t Crc)
{
    if (Len == 0) return Crc;
    return static_cast<uint32_t>(crc32_z(Crc ^ 0xFFFFFFFFul, static_cast<const Bytef*>(DataP),
                                         static_cast<z_size_t>(Len))) ^
           0xFFFFFFFFu;
}
