// The simulator's challenge answers and AES-128-GCM ciphers, with keys from its key file.
#include "qmsim/services/ssi/CSimCipher.h"

#include "Interface/SsiResultCodes.h"
#include "Qmf/CQmfCfgFile.h"
#include "Qmf/CQmfCfgValue.h"
#include "qmsim/SimFiles.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <strings.h>

#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

// 12 bytes is OpenSSL's default nonce length for GCM, so neither cipher method sets a length.
// Another value here would need an explicit EVP_CTRL_GCM_SET_IVLEN.
constexpr size_t NonceSize = 12;
constexpr size_t TagSize = 16;

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

void Random(uint8_t* DataP, size_t Len)
{
    // Throwing keeps a key file from being written with bytes that were not drawn at random.
    if (RAND_bytes(DataP, int(Len)) != 1) throw std::runtime_error("no random numbers");
}

// Builds the configuration in memory, exports it as text and writes that text below a comment
// line. Every buffer of this function that held keys is wiped before it returns or reports a
// failed write.
void MakeKeyFile(const std::string& Path)
{
    TQmfRef<CQmfCfgFile> FileP(new CQmfCfgFile("keys", 0, 1, 0));
    uint8_t Bytes[32];
    Random(Bytes, sizeof Bytes);
    FileP->Root()->AddValue("Challenge")->Set(Bytes, sizeof Bytes);
    for (uint32_t N = 0; N < CSimCipher::KeyCount; ++N) {
        // The buffer is reused: each key overwrites its first 16 bytes, while bytes 16 to 31 still
        // hold the second half of the challenge key until the wipe below.
        Random(Bytes, 16);
        FileP->Root()->AddValue("Key", N)->Set(Bytes, 16);
    }
    // OPENSSL_cleanse is used because a compiler may drop a plain memset of a buffer that is not
    // read again.
    OPENSSL_cleanse(Bytes, sizeof Bytes);
    std::string Text = "# Keys of the simulator's challenge and cipher requests. Keep it secret.\n";
    std::string Body;
    FileP->ExportText(&Body);
    Text += Body;
    // The result is kept rather than acted on at once, so that both strings are wiped before the
    // throw.
    const bool Ok = SimWriteFile(Path, Text.data(), Text.size());
    OPENSSL_cleanse(Text.data(), Text.size());
    OPENSSL_cleanse(Body.data(), Body.size());
    if (!Ok) throw std::runtime_error(Path + ": cannot be written");
}

} // namespace

// A key file just made is read back through the same code as an existing one, so both take the
// same path into m_ChallengeKey and m_Keys.
CSimCipher::CSimCipher(const std::string& Path)
{
    if (!SimIsFile(Path)) {
        MakeKeyFile(Path);
        m_Note = "made " + Path + " with new keys";
    }
    TQmfRef<CQmfCfgFile> FileP;
    try {
        FileP = new CQmfCfgFile(Path.c_str());
    } catch (const std::exception& E) {
        throw std::runtime_error(Path + ": " + E.what());
    }
    CQmfCfgNode* RootP = FileP->Root();
    for (CQmfCfgValue* ValueP = RootP->FirstValue(); ValueP; ValueP = RootP->NextValue()) {
        if (ValueP->ValueType() != QmfCfgBinary) continue;
        // Names match without regard to case. The length is compared before copying, so memcpy
        // fills the array exactly.
        if (strcasecmp(ValueP->NameP(), "Challenge") == 0 &&
            ValueP->DataLen() == m_ChallengeKey.size()) {
            std::memcpy(m_ChallengeKey.data(), ValueP->DataP(), m_ChallengeKey.size());
        } else if (strcasecmp(ValueP->NameP(), "Key") == 0 && ValueP->DataLen() == 16) {
            // The value's index is the key number that requests give. A Key of another length is
            // skipped, and its number is then refused by KeyFor as unknown.
            Key& K = m_Keys[ValueP->Ndx()];
            std::memcpy(K.data(), ValueP->DataP(), K.size());
        }
    }
}

uint32_t CSimCipher::Challenge(const uint8_t* DataP, size_t Len, std::vector<uint8_t>* OutP) const
{
    OutP->clear();
    if (Len == 0) return SsiRc::ChallengeMismatch;
    if (Len > MaxData) return SsiRc::OutOfBuffers;
    // HMAC writes into the buffer directly, so it first gets the largest digest size; it is cut to
    // the real length afterwards, 32 bytes for SHA-256.
    OutP->resize(EVP_MAX_MD_SIZE);
    unsigned int OutLen = 0;
    if (!HMAC(EVP_sha256(), m_ChallengeKey.data(), int(m_ChallengeKey.size()), DataP, Len,
              OutP->data(), &OutLen)) {
        OutP->clear();
        return SsiRc::OutOfBuffers;
    }
    OutP->resize(OutLen);
    return 0;
}

// The length is checked before the key number, so an empty request with an unknown key gets
// FileMissing, not AccessDenied. The MaxData limit also lets the callers cast Len to int without
// loss. The pointer given out refers into m_Keys, which is filled only by the constructor.
uint32_t CSimCipher::KeyFor(uint32_t KeyNum, size_t Len, const Key** KeyPP) const
{
    *KeyPP = nullptr;
    if (Len == 0) return SsiRc::FileMissing;
    if (Len > MaxData) return SsiRc::OutOfBuffers;
    const auto It = m_Keys.find(KeyNum);
    if (It == m_Keys.end()) return SsiRc::AccessDenied;
    *KeyPP = &It->second;
    return 0;
}

// A fresh random nonce is drawn for each call, so enciphering the same data twice gives different
// output. On any refusal *OutP is left empty.
uint32_t CSimCipher::Encrypt(uint32_t KeyNum, const uint8_t* DataP, size_t Len,
                             std::vector<uint8_t>* OutP) const
{
    OutP->clear();
    const Key* KeyP = nullptr;
    if (const uint32_t Result = KeyFor(KeyNum, Len, &KeyP)) return Result;
    // Nonce, ciphertext and tag lie in one buffer: 100 bytes of data take 12 + 100 + 16 = 128.
    std::vector<uint8_t> Out(NonceSize + Len + TagSize);
    CipherCtx CtxP(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int N = 0;
    // The order of the chain matters: the nonce must be in Out before the init reads it, and the
    // tag exists only after the final call. GCM does not pad, so the update must give exactly Len
    // bytes.
    const bool Ok =
        RAND_bytes(Out.data(), int(NonceSize)) == 1 && CtxP &&
        EVP_EncryptInit_ex(CtxP.get(), EVP_aes_128_gcm(), nullptr, KeyP->data(), Out.data()) == 1 &&
        EVP_EncryptUpdate(CtxP.get(), Out.data() + NonceSize, &N, DataP, int(Len)) == 1 &&
        size_t(N) == Len && EVP_EncryptFinal_ex(CtxP.get(), Out.data() + NonceSize + N, &N) == 1 &&
        EVP_CIPHER_CTX_ctrl(CtxP.get(), EVP_CTRL_GCM_GET_TAG, int(TagSize),
                            Out.data() + NonceSize + Len) == 1;
    if (!Ok) return SsiRc::OutOfBuffers;
    *OutP = std::move(Out);
    return 0;
}

uint32_t CSimCipher::Decrypt(uint32_t KeyNum, const uint8_t* DataP, size_t Len,
                             std::vector<uint8_t>* OutP) const
{
    OutP->clear();
    const Key* KeyP = nullptr;
    if (const uint32_t Result = KeyFor(KeyNum, Len, &KeyP)) return Result;
    // 28 bytes is the least that can hold a nonce and a tag; exactly 28 stand for an empty plain
    // text.
    if (Len < NonceSize + TagSize) return SsiRc::AccessDenied;
    const size_t PlainLen = Len - NonceSize - TagSize;
    // One byte more than needed: an empty plain text still has a buffer to point at.
    std::vector<uint8_t> Out(PlainLen + 1);
    std::array<uint8_t, TagSize> Tag;
    // The tag is copied because EVP_CIPHER_CTX_ctrl takes a pointer to non-const data.
    std::memcpy(Tag.data(), DataP + Len - TagSize, TagSize);
    CipherCtx CtxP(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int N = 0;
    int Last = 0;
    // The tag is checked only by the final call, so what the update wrote is unverified until
    // then. Out reaches the caller only after the whole chain has succeeded.
    const bool Ok =
        CtxP &&
        EVP_DecryptInit_ex(CtxP.get(), EVP_aes_128_gcm(), nullptr, KeyP->data(), DataP) == 1 &&
        EVP_DecryptUpdate(CtxP.get(), Out.data(), &N, DataP + NonceSize, int(PlainLen)) == 1 &&
        EVP_CIPHER_CTX_ctrl(CtxP.get(), EVP_CTRL_GCM_SET_TAG, int(TagSize), Tag.data()) == 1 &&
        EVP_DecryptFinal_ex(CtxP.get(), Out.data() + N, &Last) == 1;
    if (!Ok) return SsiRc::AccessDenied;
    // Drops the extra byte allocated above.
    Out.resize(PlainLen);
    *OutP = std::move(Out);
    return 0;
}
