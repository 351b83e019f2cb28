// SPL encoding and decoding through OpenSSL's AES-128-CBC, one cipher context per call.
#include "Qmf/FlexSuiteSpl.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr uint8_t kSplKind = 0x11;
constexpr uint8_t kSplFormat = 0x2C;
constexpr size_t kHeadLen = 4;   // kind, format, key id, check byte
constexpr size_t kPlainHead = 5; // CRC and padding length, at the start of the encrypted part
constexpr size_t kBlock = 16;
constexpr size_t kMinLen = 20;

// Fetched once: a fetched cipher is immutable and shared by every thread.
const EVP_CIPHER* Aes128Cbc()
{
    static EVP_CIPHER* const CipherP = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    return CipherP;
}

// One AES-128-CBC pass with the zero initialisation vector over whole blocks, continued across
// calls of Run.
class CSplCipher
{
public:
    CSplCipher(const FlexSuiteSplKey& Key, bool Encrypt)
    {
        static const uint8_t ZeroIv[kBlock] = {};
        m_Ready = m_CtxP && Aes128Cbc() &&
                  EVP_CipherInit_ex2(m_CtxP, Aes128Cbc(), Key.Aes, ZeroIv, Encrypt, nullptr) &&
                  EVP_CIPHER_CTX_set_padding(m_CtxP, 0);
    }
    ~CSplCipher() { EVP_CIPHER_CTX_free(m_CtxP); }
    CSplCipher(const CSplCipher&) = delete;
    CSplCipher& operator=(const CSplCipher&) = delete;

    // Len bytes, a multiple of the block, from InP to OutP: the same place or apart.
    bool Run(uint8_t* OutP, const uint8_t* InP, size_t Len)
    {
        int Done = 0;
        return m_Ready && Len <= INT_MAX &&
               EVP_CipherUpdate(m_CtxP, OutP, &Done, InP, static_cast<int>(Len)) &&
               static_cast<size_t>(Done) == Len;
    }

private:
    EVP_CIPHER_CTX* m_CtxP = EVP_CIPHER_CTX_new();
    bool m_Ready = false;
};

uint32_t ReadLe32(const uint8_t* P)
{
    return uint32_t{P[0]} | uint32_t{P[1]} << 8 | uint32_t{P[2]} << 16 | uint32_t{P[3]} << 24;
}

void WriteLe32(uint8_t* P, uint32_t Val)
{
    for (int i = 0; i < 4; ++i)
        P[i] = static_cast<uint8_t>(Val >> (8 * i));
}

} // namespace

bool Spl_Encrypt(uint8_t* BufferP, size_t Blocks, const FlexSuiteSplKey& Key)
{
    return CSplCipher(Key, true).Run(BufferP, BufferP, Blocks * kBlock);
}

bool Spl_Decrypt(uint8_t* BufferP, size_t Blocks, const FlexSuiteSplKey& Key)
{
    return CSplCipher(Key, false).Run(BufferP, BufferP, Blocks * kBlock);
}

int Spl_EncodeMessage(uint8_t* OutP, size_t OutSize, const FlexSuiteSplKey* KeyP,
                      const uint8_t* MsgP, size_t MsgLen)
{
    if (!KeyP || (!MsgP && MsgLen) || MsgLen > INT_MAX - kMinLen - kBlock) return -1;
    const size_t Encrypted = SplEncryptedLen(MsgLen);
    const size_t Total = kHeadLen + Encrypted;
    const size_t Padding = Encrypted - MsgLen - kPlainHead;
    if (!OutP || Total > OutSize) return -1;

    OutP[0] = kSplKind;
    OutP[1] = kSplFormat;
    OutP[2] = KeyP->KeyId;
    OutP[3] = static_cast<uint8_t>(0 - (kSplKind + kSplFormat + KeyP->KeyId));
    OutP[8] = static_cast<uint8_t>(Padding);
    std::memset(OutP + 9, SplCBack_Rand8(), Padding);
    if (MsgLen) std::memcpy(OutP + 9 + Padding, MsgP, MsgLen);
    WriteLe32(OutP + kHeadLen, Spl_GenCrc(OutP + 8, Encrypted - 4));
    if (!Spl_Encrypt(OutP + kHeadLen, Encrypted / kBlock, *KeyP)) {
        OPENSSL_cleanse(OutP, Total);
        return -1;
    }
    return static_cast<int>(Total);
}

// The message is the tail of the plain text. The first two blocks, which hold the CRC, the
// padding length and all the padding, are decrypted aside; the blocks after them straight into
// place behind the message bytes of the first two.
int Spl_DecodeMessage(uint8_t* OutP, size_t OutSize, const FlexSuiteSplKey* KeyP,
                      const uint8_t* InP, size_t InLen)
{
    if (!KeyP || !InP || InLen < kMinLen || InP[0] != kSplKind || InP[1] != kSplFormat ||
        static_cast<uint8_t>(InP[0] + InP[1] + InP[2] + InP[3]) != 0)
        return -1;
    const size_t Encrypted = (InLen - kHeadLen) / kBlock * kBlock;
    if (Encrypted > INT_MAX) return -1;

    CSplCipher Cipher(*KeyP, false);
    uint8_t Head[2 * kBlock];
    const size_t HeadLen = std::min(Encrypted, sizeof Head);
    if (!Cipher.Run(Head, InP + kHeadLen, HeadLen)) return -1;
    const size_t Skip = kPlainHead + (Head[4] & 0x0F);
    if (Skip > HeadLen) return -1;
    const size_t MsgLen = Encrypted - Skip;
    if (MsgLen > OutSize || (MsgLen && !OutP)) return -1;

    const size_t InHead = HeadLen - Skip;
    if (InHead) std::memcpy(OutP, Head + Skip, InHead);
    const size_t Rest = Encrypted - HeadLen;
    bool Ok = Rest == 0 || Cipher.Run(OutP + InHead, InP + kHeadLen + HeadLen, Rest);
    if (Ok) {
        const uint32_t Crc = Spl_GenCrc(Head + 4, HeadLen - 4);
        Ok = QmfGenCrc32(Rest, OutP + InHead, Crc) == ReadLe32(Head);
    }
    if (!Ok) {
        if (MsgLen) OPENSSL_cleanse(OutP, MsgLen);
        return -1;
    }
    return static_cast<int>(MsgLen);
}
