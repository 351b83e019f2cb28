// SPL encoding and decoding of a 1 KiB message against OpenSSL's own AES-128-CBC over the same
// bytes with the same key, set up for each message as SPL does, in the same run.
#include "Qmf/FlexSuiteSpl.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <random>
#include <vector>

namespace {

// Each benchmark prepares its message and buffers before the timed loop, so that only the
// per-message work is measured. The SPL pair passes this whole key to the encode and decode calls,
// while one EVP function takes just its Aes bytes and does both directions by a flag. The
// registrations at the end pair each SPL run with its reference by name.
const FlexSuiteSplKey kKey = {7,
                              {0x2B, 0x7E, 0x15, 0x16, 0x28, 0xAE, 0xD2, 0xA6, 0xAB, 0xF7, 0x15,
                               0x88, 0x09, 0xCF, 0x4F, 0x3C}};

std::vector<uint8_t> Message(size_t Len)
{
    // The fixed seed gives equal lengths equal bytes, so every benchmark works on the same
    // message.
    std::mt19937 Gen(9);
    std::vector<uint8_t> Msg(Len);
    for (uint8_t& B : Msg)
        B = uint8_t(Gen());
    return Msg;
}

void SplEncode(benchmark::State& State)
{
    const std::vector<uint8_t> Msg = Message(size_t(State.range(0)));
    std::vector<uint8_t> Out(4 + SplEncryptedLen(Msg.size()));
    for (auto _ : State)
        benchmark::DoNotOptimize(
            Spl_EncodeMessage(Out.data(), Out.size(), &kKey, Msg.data(), Msg.size()));
    State.SetBytesProcessed(int64_t(State.iterations() * Msg.size()));
}

void SplDecode(benchmark::State& State)
{
    const std::vector<uint8_t> Msg = Message(size_t(State.range(0)));
    std::vector<uint8_t> In(4 + SplEncryptedLen(Msg.size()));
    Spl_EncodeMessage(In.data(), In.size(), &kKey, Msg.data(), Msg.size());
    std::vector<uint8_t> Out(Msg.size());
    for (auto _ : State)
        benchmark::DoNotOptimize(
            Spl_DecodeMessage(Out.data(), Out.size(), &kKey, In.data(), In.size()));
    // Counts the decoded bytes, not the longer encoded input, so the rate compares directly with
    // the reference.
    State.SetBytesProcessed(int64_t(State.iterations() * Msg.size()));
}

// The message's bytes through EVP: key set up, one update, final, on a context kept across
// iterations.
void EvpCbc(benchmark::State& State, int Encrypt)
{
    const std::vector<uint8_t> Msg = Message(size_t(State.range(0)));
    std::vector<uint8_t> Out(Msg.size() + 16);
    EVP_CIPHER* CipherP = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    EVP_CIPHER_CTX* CtxP = EVP_CIPHER_CTX_new();
    const uint8_t Iv[16] = {};
    for (auto _ : State) {
        int Len = 0, Tail = 0;
        EVP_CipherInit_ex2(CtxP, CipherP, kKey.Aes, Iv, Encrypt, nullptr);
        // Set after the init, on each pass. 1024 bytes are 64 whole blocks of 16, so the final
        // call adds nothing; with padding on, decryption would check the last block of these
        // random bytes for padding and normally fail.
        EVP_CIPHER_CTX_set_padding(CtxP, 0);
        EVP_CipherUpdate(CtxP, Out.data(), &Len, Msg.data(), int(Msg.size()));
        EVP_CipherFinal_ex(CtxP, Out.data() + Len, &Tail);
        benchmark::DoNotOptimize(Out.data());
        benchmark::ClobberMemory();
    }
    EVP_CIPHER_CTX_free(CtxP);
    EVP_CIPHER_free(CipherP);
    State.SetBytesProcessed(int64_t(State.iterations() * Msg.size()));
}

BENCHMARK(SplEncode)->Name("SplEncode/Ours")->Arg(1024);
BENCHMARK_CAPTURE(EvpCbc, Encrypt, 1)->Name("SplEncode/Ref")->Arg(1024);
BENCHMARK(SplDecode)->Name("SplDecode/Ours")->Arg(1024);
// Decrypts the plain message itself: without padding, CBC accepts any whole blocks.
BENCHMARK_CAPTURE(EvpCbc, Decrypt, 0)->Name("SplDecode/Ref")->Arg(1024);

} // namespace

BENCHMARK_MAIN();
