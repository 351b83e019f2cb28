// CSimCipher: the simulated system's secrets for the challenge and cipher requests, kept in
// the key file of the data directory (readable by the owner only, made with random keys on
// first start):
//
//     file keys; ...
//     { binary Challenge = <32 bytes>; binary Key = <16 bytes>; binary Key[1] = …; … }
//
// - A challenge is answered with HMAC-SHA256 of the challenge data under the challenge key.
// - Key number N enciphers with AES-128-GCM under Key[N]: the enciphered data is a 12-byte
//   nonce, the ciphertext and a 16-byte tag; deciphering checks the tag.
// Data is 1 to MaxData bytes (FileMissing when there is none, OutOfBuffers above); an unknown
// key number, and enciphered data that does not check out under the key, are AccessDenied; an
// empty challenge is ChallengeMismatch.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CSimCipher
{
public:
    static constexpr const char* FileNameP = "keys.cfg";
    static constexpr size_t MaxData = 64 * 1024;
    // Keys made on first start: numbers 0 to KeyCount - 1.
    static constexpr size_t KeyCount = 8;

    // Reads Path, first making it when it does not exist (then Note() says so). Throws
    // std::runtime_error when it cannot be made or read.
    explicit CSimCipher(const std::string& Path);
    const std::string& Note() const { return m_Note; }

    uint32_t Challenge(const uint8_t* DataP, size_t Len, std::vector<uint8_t>* OutP) const;
    uint32_t Encrypt(uint32_t KeyNum, const uint8_t* DataP, size_t Len,
                     std::vector<uint8_t>* OutP) const;
    uint32_t Decrypt(uint32_t KeyNum, const uint8_t* DataP, size_t Len,
                     std::vector<uint8_t>* OutP) const;

private:
    using Key = std::array<uint8_t, 16>;

    // The checks of a cipher request's data and key number: 0 with *KeyPP, or the refusal.
    uint32_t KeyFor(uint32_t KeyNum, size_t Len, const Key** KeyPP) const;

    std::array<uint8_t, 32> m_ChallengeKey{};
    std::map<uint32_t, Key> m_Keys;
    std::string m_Note;
};
