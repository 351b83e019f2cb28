// The number and text forms inside FLEX suite payloads: expandable integers and packed 7-bit
// text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// An expandable integer at DataP[Index]: big-endian base 128, seven bits a byte, bit 7 set on
// every byte but the last (0x81 0x00 is 128); bits above 32 are dropped. Advances Index past
// it, or returns nothing and leaves Index alone when it does not end within the Len bytes.
std::optional<uint32_t> ExpandableInteger(const uint8_t* DataP, size_t Len, size_t& Index);

// Characters in Len bytes of packed 7-bit text: ((8 * Len) - 1) / 7, one less when bit 7 of the
// first byte (a flag, not text) is set; 0 for no bytes.
size_t Pack7_DecodeLen(const uint8_t* BufP, size_t Len);

// Writes the Pack7_DecodeLen characters and a NUL at OutP and returns their number. The bits run
// from bit 6 of the first byte on, most significant first, seven to a character.
size_t Pack7_Decode(const uint8_t* BufP, size_t Len, char* OutP);
