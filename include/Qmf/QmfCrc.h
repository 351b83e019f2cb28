// The two checksums of the framework: CRC-16/ARC and a reflected CRC-32 without pre- and
// post-inversion.
#pragma once

#include <cstddef>
#include <cstdint>

// CRC-16/ARC: polynomial 0x8005, reflected, initial value 0 unless given, no final XOR.
uint16_t QmfGenCrc16(size_t Length, const void* BufferP, uint16_t Crc);

inline uint16_t QmfChkCrc16(size_t Length, const void* BufferP)
{
    return QmfGenCrc16(Length, BufferP, 0);
}

// Stores the CRC of the first Length bytes least significant byte first directly behind them:
// the buffer must hold Length + 2 bytes. Checking all Length + 2 bytes then gives 0.
void QmfSetCrc16(size_t Length, void* BufferP, uint16_t Crc = 0);

// Reflected CRC-32 with polynomial 0x04C11DB7, initial value 0 unless given and no final XOR
// (the common CRC-32 is this with both set to 0xFFFFFFFF). Passing the CRC of some bytes as Crc
// continues it over the bytes that follow them.
uint32_t QmfGenCrc32(size_t Len, const void* DataP, uint32_t Crc = 0);
