// SPL, the encrypted wrapper of FLEX suite payloads, as devices speak it: a 4-byte header
// (0x11, 0x2C, key id, check byte), then AES-128-CBC with a zero initialisation vector over a
// CRC-32 of the rest, the padding length, 0xCC padding bytes and the message. Every call runs
// its own cipher context, so calls may overlap on any threads.
#pragma once

#include "Qmf/QmfCrc.h"

#include <cstddef>
#include <cstdint>

// Supplied by the caller; the library keeps no keys.
struct FlexSuiteSplKey
{
    uint8_t KeyId;
    uint8_t Aes[16];
};
static_assert(sizeof(FlexSuiteSplKey) == 17);

// The encrypted part of a message of MsgLen bytes: its CRC, padding length, padding and
// message, in whole blocks; the encoded message is 4 bytes longer.
constexpr size_t SplEncryptedLen(size_t MsgLen)
{
    return (MsgLen + 20) / 16 * 16;
}

// Encodes MsgLen bytes at MsgP (apart from OutP) and returns the encoded length, or -1 when it
// exceeds OutSize, the key is null or the cipher fails.
int Spl_EncodeMessage(uint8_t* OutP, size_t OutSize, const FlexSuiteSplKey* KeyP,
                      const uint8_t* MsgP, size_t MsgLen);

// Decodes an SPL message and returns the message bytes written at OutP, or -1 when the header
// is wrong (first bytes, check byte, fewer than 20 bytes), the CRC does not match, the message
// would not fit in OutSize or the cipher fails; then nothing of it is left at OutP. Bytes beyond
// the last whole block are ignored; the key id is not compared with the key's.
int Spl_DecodeMessage(uint8_t* OutP, size_t OutSize, const FlexSuiteSplKey* KeyP,
                      const uint8_t* InP, size_t InLen);

inline int EncodeSplMsg(const uint8_t* MsgP, size_t MsgLen, const FlexSuiteSplKey* KeyP,
                        uint8_t* OutP, size_t OutSize)
{
    return Spl_EncodeMessage(OutP, OutSize, KeyP, MsgP, MsgLen);
}

inline int DecodeSplMsg(const uint8_t* InP, size_t InLen, const FlexSuiteSplKey* KeyP,
                        uint8_t* OutP, size_t OutSize)
{
    return Spl_DecodeMessage(OutP, OutSize, KeyP, InP, InLen);
}

// AES-128-CBC with the zero initialisation vector over Blocks 16-byte blocks in place; false
// when the cipher fails.
bool Spl_Encrypt(uint8_t* BufferP, size_t Blocks, const FlexSuiteSplKey& Key);
bool Spl_Decrypt(uint8_t* BufferP, size_t Blocks, const FlexSuiteSplKey& Key);

// The CRC of an SPL message: the framework's CRC-32 (reflected 0xEDB88320, initial 0, no final
// complement).
inline uint32_t Spl_GenCrc(const uint8_t* BufP, size_t Len)
{
    return QmfGenCrc32(Len, BufP);
}

// The padding byte.
constexpr uint8_t SplCBack_Rand8()
{
    return 0xCC;
}
