// SPL: known encoded messages, the layout of the plain text under the cipher, lengths, round
// trips over random lengths and keys, every refusal, and calls from several threads at once.
#include "Qmf/FlexSuiteSpl.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Checks the SPL encoder and decoder against fixed messages, against OpenSSL used directly, and
// against each other. Helpers wrap the calls: one encodes into a buffer of exactly the computed
// size, one decodes and inspects what a refusal leaves behind, and one exposes the decrypted block
// layout. Another builds messages with a correct CRC from hand-made plain text, so that unusual
// padding gets past the checksum. Random input comes from generators with fixed seeds, so a
// failure repeats on the next run.
FlexSuiteSplKey SplTestKey()
{
    // Key id 5 fixes the header for this key: 0x11 + 0x2C + 0x05 = 0x42, and the fourth byte 0xBE
    // brings the sum to 0x100, zero in eight bits. The known answers hold only for this id and
    // these key bytes.
    FlexSuiteSplKey Key{5, {}};
    for (uint8_t i = 0; i < 16; ++i)
        Key.Aes[i] = i;
    return Key;
}

// The order of draws is part of a test's repeatability: the id first, then the sixteen key bytes,
// all from the caller's generator.
FlexSuiteSplKey RandomKey(std::mt19937& Gen)
{
    FlexSuiteSplKey Key{uint8_t(Gen()), {}};
    for (uint8_t& B : Key.Aes)
        B = uint8_t(Gen());
    return Key;
}

Bytes RandomBytes(std::mt19937& Gen, size_t Len)
{
    Bytes Out(Len);
    for (uint8_t& B : Out)
        B = uint8_t(Gen());
    return Out;
}

// Encoded into a buffer of exactly the encoded size.
Bytes Encode(const Bytes& Msg, const FlexSuiteSplKey& Key)
{
    // The four header bytes are not part of SplEncryptedLen and are added here; the encoder's
    // return value includes them.
    Bytes Out(4 + SplEncryptedLen(Msg.size()));
    EXPECT_EQ(Spl_EncodeMessage(Out.data(), Out.size(), &Key, Msg.data(), Msg.size()),
              int(Out.size()));
    return Out;
}

// Decoded into a buffer of OutSize bytes; nothing when refused, which must leave no message
// bytes behind.
std::optional<Bytes> Decode(const Bytes& In, const FlexSuiteSplKey& Key, size_t OutSize)
{
    Bytes Out(OutSize, 0xEE);
    const int Len = Spl_DecodeMessage(Out.data(), Out.size(), &Key, In.data(), In.size());
    if (Len < 0) {
        // Bytes may be untouched or wiped to zero, but no decrypted data may remain after a
        // refusal.
        for (uint8_t B : Out)
            EXPECT_TRUE(B == 0xEE || B == 0);
        return std::nullopt;
    }
    // Checked before the resize, which would otherwise quietly grow the vector to a length the
    // decoder should not have reported.
    EXPECT_LE(size_t(Len), OutSize);
    Out.resize(size_t(Len));
    return Out;
}

// The encrypted part decrypted with OpenSSL directly: AES-128-CBC, zero initialisation vector.
Bytes PlainText(const Bytes& Encoded, const FlexSuiteSplKey& Key)
{
    const uint8_t Iv[16] = {};
    // Needs at least the four header bytes in Encoded; with fewer the unsigned subtraction would
    // wrap.
    Bytes Plain(Encoded.size() - 4);
    EVP_CIPHER_CTX* CtxP = EVP_CIPHER_CTX_new();
    int Len = 0;
    EXPECT_EQ(EVP_DecryptInit_ex(CtxP, EVP_aes_128_cbc(), nullptr, Key.Aes, Iv), 1);
    // The format carries its own padding. With OpenSSL's padding left on, the update call would
    // hold back the last block and the length check below would fail.
    EVP_CIPHER_CTX_set_padding(CtxP, 0);
    EXPECT_EQ(EVP_DecryptUpdate(CtxP, Plain.data(), &Len, Encoded.data() + 4, int(Plain.size())),
              1);
    EXPECT_EQ(size_t(Len), Plain.size());
    EVP_CIPHER_CTX_free(CtxP);
    return Plain;
}

// A message and its full encoding under the test key. The five bytes of "hello" fit one block,
// giving 4 + 16 = 20 bytes; the twenty of the other message need two, giving 36.
struct KnownAnswer
{
    std::string Msg;
    Bytes Encoded;
};

// Made with the openssl command line tool from the plain text laid out by hand.
const KnownAnswer kKnownAnswers[] = {
    {"hello", {0x11, 0x2C, 0x05, 0xBE, 0x16, 0xD3, 0xF6, 0x25, 0x08, 0x2B,
               0xD0, 0x43, 0x9D, 0xC3, 0xB4, 0x1A, 0x75, 0x75, 0x11, 0x63}},
    {"The quick brown fox!",
     {0x11, 0x2C, 0x05, 0xBE, 0xEB, 0x87, 0x75, 0x5C, 0x73, 0xE6, 0x3B, 0xE8,
      0xCC, 0xCB, 0x10, 0xB6, 0x8A, 0x9D, 0x37, 0x26, 0x7B, 0xB4, 0x05, 0xE6,
      0x0A, 0x2C, 0x07, 0x05, 0xDD, 0xBE, 0xFF, 0xE9, 0xFD, 0x14, 0xF1, 0xC4}},
};

TEST(FlexSuiteSpl, EncodesAndDecodesKnownMessages)
{
    const FlexSuiteSplKey Key = SplTestKey();
    for (const KnownAnswer& C : kKnownAnswers) {
        SCOPED_TRACE(C.Msg);
        const Bytes Msg(C.Msg.begin(), C.Msg.end());
        EXPECT_EQ(Encode(Msg, Key), C.Encoded);
        EXPECT_EQ(Decode(C.Encoded, Key, Msg.size()), Msg);
        // The temporary buffer lives until the end of the full expression, long enough for the
        // call. This entry point takes the input first and the output last, the reverse of
        // Spl_DecodeMessage.
        EXPECT_EQ(DecodeSplMsg(C.Encoded.data(), C.Encoded.size(), &Key, Bytes(64).data(), 64),
                  int(Msg.size()));
        Bytes Out(C.Encoded.size());
        EXPECT_EQ(EncodeSplMsg(Msg.data(), Msg.size(), &Key, Out.data(), Out.size()),
                  int(Out.size()));
        EXPECT_EQ(Out, C.Encoded);
    }
}

TEST(FlexSuiteSpl, EncryptAndDecryptAreCbcWithAZeroVectorInPlace)
{
    const FlexSuiteSplKey Key = SplTestKey();
    // The longer answer has two encrypted blocks, so chaining from one block to the next is
    // covered as well as the zero vector for the first.
    const Bytes& Encoded = kKnownAnswers[1].Encoded;
    Bytes Buf = PlainText(Encoded, Key);
    const Bytes Plain = Buf;
    // The second argument counts 16-byte blocks, not bytes: 32 / 16 = 2.
    ASSERT_TRUE(Spl_Encrypt(Buf.data(), Buf.size() / 16, Key));
    EXPECT_EQ(Buf, Bytes(Encoded.begin() + 4, Encoded.end()));
    ASSERT_TRUE(Spl_Decrypt(Buf.data(), Buf.size() / 16, Key));
    EXPECT_EQ(Buf, Plain);
}

// A message length with the whole encoded size, header included, and the number of padding bytes
// expected.
struct LengthCase
{
    size_t MsgLen;
    size_t Encoded;
    uint8_t Padding;
};

// Four CRC bytes and one padding length byte precede the message, and the sum is rounded up to
// whole blocks. Length 11 gives 5 + 11 = 16, one block and no padding, so 20 bytes with the
// header. Length 12 gives 17, which rounds to 32 with 15 bytes of padding, so 36. The other rows
// sit around the same steps at larger sizes.
const LengthCase kLengthCases[] = {{0, 20, 11},      {1, 20, 10},     {11, 20, 0},
                                   {12, 36, 15},     {27, 36, 0},     {28, 52, 15},
                                   {1024, 1044, 11}, {1035, 1044, 0}, {1036, 1060, 15}};

TEST(FlexSuiteSpl, LaysOutHeaderCrcPaddingAndMessage)
{
    const FlexSuiteSplKey Key = SplTestKey();
    std::mt19937 Gen(5);
    for (const LengthCase& C : kLengthCases) {
        SCOPED_TRACE(C.MsgLen);
        const Bytes Msg = RandomBytes(Gen, C.MsgLen);
        const Bytes Encoded = Encode(Msg, Key);
        ASSERT_EQ(Encoded.size(), C.Encoded);
        EXPECT_EQ(Bytes(Encoded.begin(), Encoded.begin() + 4), (Bytes{0x11, 0x2C, 0x05, 0xBE}));
        const Bytes Plain = PlainText(Encoded, Key);
        // The CRC is stored low byte first. The last byte is widened before its shift, because a
        // value of 0x80 or more moved up 24 bits would not fit a signed int.
        const uint32_t Crc = Plain[0] | Plain[1] << 8 | Plain[2] << 16 | uint32_t(Plain[3]) << 24;
        // The CRC covers all that follows it, including the padding length and the padding itself.
        EXPECT_EQ(Crc, QmfGenCrc32(Plain.size() - 4, Plain.data() + 4));
        EXPECT_EQ(Plain[4], C.Padding);
        EXPECT_EQ(Bytes(Plain.begin() + 5, Plain.begin() + 5 + C.Padding), Bytes(C.Padding, 0xCC));
        EXPECT_EQ(Bytes(Plain.begin() + 5 + C.Padding, Plain.end()), Msg);
    }
}

TEST(FlexSuiteSpl, RoundTripsRandomMessagesAndKeys)
{
    std::mt19937 Gen(17);
    for (int i = 0; i < 400; ++i) {
        // The first hundred rounds take lengths 0 to 99 in turn, which passes through each padding
        // length several times; later ones are random, up to 2999.
        const size_t Len = i < 100 ? size_t(i) : Gen() % 3000;
        const FlexSuiteSplKey Key = RandomKey(Gen);
        const Bytes Msg = RandomBytes(Gen, Len);
        const Bytes Encoded = Encode(Msg, Key);
        EXPECT_EQ(Encoded[2], Key.KeyId);
        // The header's own check: its four bytes add up to zero in eight bits.
        EXPECT_EQ(uint8_t(Encoded[0] + Encoded[1] + Encoded[2] + Encoded[3]), 0);
        EXPECT_EQ(Decode(Encoded, Key, Len), Msg) << Len;
    }
}

TEST(FlexSuiteSpl, EncodeRefusesAnOutputTooSmallAndWritesNothing)
{
    const FlexSuiteSplKey Key = SplTestKey();
    for (const LengthCase& C : kLengthCases) {
        const Bytes Msg(C.MsgLen, 0x42);
        // One byte short of the need, so the refusal comes at the exact boundary.
        Bytes Out(C.Encoded - 1, 0xEE);
        EXPECT_EQ(Spl_EncodeMessage(Out.data(), Out.size(), &Key, Msg.data(), Msg.size()), -1);
        EXPECT_EQ(Out, Bytes(C.Encoded - 1, 0xEE)) << C.MsgLen;
    }
    Bytes Out(64);
    EXPECT_EQ(Spl_EncodeMessage(Out.data(), Out.size(), nullptr, Out.data(), 4), -1);
    EXPECT_EQ(Spl_EncodeMessage(nullptr, 0, &Key, Out.data(), 4), -1);
}

TEST(FlexSuiteSpl, DecodeRefusesAWrongHeaderOrLength)
{
    const FlexSuiteSplKey Key = SplTestKey();
    const Bytes Good = kKnownAnswers[0].Encoded;
    // Proves that the unmodified message decodes, so the refusals below are due to the changed
    // byte alone.
    ASSERT_TRUE(Decode(Good, Key, 64));
    for (size_t i = 0; i < 4; ++i) {
        Bytes Bad = Good;
        Bad[i] ^= 0x01;
        EXPECT_FALSE(Decode(Bad, Key, 64)) << "header byte " << i;
    }
    // The key id is not checked against the key: a consistent header with another id decodes.
    Bytes OtherId = Good;
    OtherId[2] = 0x77;
    // With id 0x77 the first three bytes add up to 0xB4, so the check byte becomes 0x4C.
    OtherId[3] = uint8_t(0 - (0x11 + 0x2C + 0x77));
    EXPECT_EQ(Decode(OtherId, Key, 64), Decode(Good, Key, 64));
    // Without its last byte, 15 bytes remain after the header, which is less than one block.
    EXPECT_FALSE(Decode(Bytes(Good.begin(), Good.end() - 1), Key, 64));
    EXPECT_FALSE(Decode({}, Key, 64));
    Bytes Out(64);
    EXPECT_EQ(Spl_DecodeMessage(Out.data(), Out.size(), nullptr, Good.data(), Good.size()), -1);
}

TEST(FlexSuiteSpl, DecodeRefusesAnyAlteredEncryptedByte)
{
    const FlexSuiteSplKey Key = SplTestKey();
    std::mt19937 Gen(23);
    // Lengths 0, 5 and 11 make one block, 20 makes two and 100 makes seven, so both single and
    // chained blocks are altered.
    for (size_t Len : {0, 5, 11, 20, 100}) {
        const Bytes Encoded = Encode(RandomBytes(Gen, Len), Key);
        // Starts after the header, whose bytes have their own check and test.
        for (size_t i = 4; i < Encoded.size(); ++i) {
            for (uint8_t Flip : {0x01, 0x80}) {
                Bytes Bad = Encoded;
                Bad[i] ^= Flip;
                EXPECT_FALSE(Decode(Bad, Key, Len)) << "len " << Len << " byte " << i;
            }
        }
    }
    FlexSuiteSplKey Other = Key;
    // One changed key bit garbles the whole plain text, so a wrong key is refused in the same way
    // as damaged data.
    Other.Aes[15] ^= 1;
    EXPECT_FALSE(Decode(kKnownAnswers[1].Encoded, Other, 64));
}

TEST(FlexSuiteSpl, DecodeRefusesAMessageLongerThanTheOutput)
{
    const FlexSuiteSplKey Key = SplTestKey();
    std::mt19937 Gen(29);
    for (const LengthCase& C : kLengthCases) {
        const Bytes Msg = RandomBytes(Gen, C.MsgLen);
        const Bytes Encoded = Encode(Msg, Key);
        EXPECT_EQ(Decode(Encoded, Key, C.MsgLen), Msg);
        // An empty message has no smaller output to try, and 0 - 1 would wrap to a huge size.
        if (C.MsgLen) {
            EXPECT_FALSE(Decode(Encoded, Key, C.MsgLen - 1)) << C.MsgLen;
        }
    }
}

TEST(FlexSuiteSpl, DecodeIgnoresBytesBeyondTheLastWholeBlock)
{
    const FlexSuiteSplKey Key = SplTestKey();
    const Bytes Msg(30, 0x31);
    const Bytes Encoded = Encode(Msg, Key);
    // Stops at 15 because 16 more bytes would form another whole block, which would then count as
    // part of the message.
    for (size_t Extra = 1; Extra < 16; ++Extra) {
        Bytes Longer = Encoded;
        Longer.resize(Longer.size() + Extra, uint8_t(Extra));
        EXPECT_EQ(Decode(Longer, Key, Msg.size()), Msg) << Extra;
    }
}

// An encoded message from plain text laid out here, with its CRC made right.
Bytes EncodePlain(Bytes Plain, const FlexSuiteSplKey& Key)
{
    // Plain must be a non-zero multiple of 16 bytes long. Its first four bytes are only room for
    // the CRC and are overwritten whatever the caller put there.
    const uint32_t Crc = QmfGenCrc32(Plain.size() - 4, Plain.data() + 4);
    for (int i = 0; i < 4; ++i)
        Plain[i] = uint8_t(Crc >> (8 * i));
    EXPECT_TRUE(Spl_Encrypt(Plain.data(), Plain.size() / 16, Key));
    // The header goes in last, since only the blocks after it are encrypted.
    Plain.insert(Plain.begin(), {0x11, 0x2C, Key.KeyId, uint8_t(0 - (0x11 + 0x2C + Key.KeyId))});
    return Plain;
}

TEST(FlexSuiteSpl, ReadsThePaddingLengthFromTheLowNibbleOnly)
{
    const FlexSuiteSplKey Key = SplTestKey();
    Bytes Plain(16, 0xCC);
    Plain[4] = 0xF6; // padding 6: the message is the last five bytes
    for (size_t i = 11; i < 16; ++i)
        Plain[i] = uint8_t('a' + i - 11);
    EXPECT_EQ(Decode(EncodePlain(Plain, Key), Key, 16), (Bytes{'a', 'b', 'c', 'd', 'e'}));

    // Padding that runs past the only block leaves no message at all.
    for (uint8_t Padding : {12, 15}) {
        // The message would start at 5 + 12 = 17 or 5 + 15 = 20, beyond the 16 bytes there are.
        // Padding of 11 is the most one block can hold, leaving an empty message.
        Plain[4] = Padding;
        EXPECT_FALSE(Decode(EncodePlain(Plain, Key), Key, 16)) << int(Padding);
    }
    // With two blocks, padding of 15 reaches into the second.
    Bytes Two(32, 0xCC);
    // The message starts at 5 + 15 = 20, so 12 of the 32 bytes are left: eleven of the fill value
    // and the final 'z'.
    Two[4] = 15;
    Two[31] = 'z';
    EXPECT_EQ(Decode(EncodePlain(Two, Key), Key, 32),
              (Bytes{0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 'z'}));
}

TEST(FlexSuiteSpl, CallsOnSeveralThreadsAtOnceEachUseTheirOwnKey)
{
    std::vector<std::thread> Threads;
    // One counter per thread, sized up front: each thread writes only its own element, so no lock
    // is needed and no reallocation can move them.
    std::vector<int> Failures(8, 0);
    for (size_t t = 0; t < Failures.size(); ++t) {
        // The index is captured by value because the loop goes on changing it; the counters are
        // captured by reference and outlive the threads, which are joined below.
        Threads.emplace_back([t, &Failures] {
            std::mt19937 Gen(uint32_t(100 + t));
            for (int i = 0; i < 300; ++i) {
                const FlexSuiteSplKey Key = RandomKey(Gen);
                const Bytes Msg = RandomBytes(Gen, Gen() % 700);
                Bytes Out(4 + SplEncryptedLen(Msg.size()));
                Bytes Back(Msg.size());
                // The conditions run in order and stop at the first failure, so decoding is tried
                // only on a complete encoding and a round adds at most one to the count.
                if (Spl_EncodeMessage(Out.data(), Out.size(), &Key, Msg.data(), Msg.size()) !=
                        int(Out.size()) ||
                    Spl_DecodeMessage(Back.data(), Back.size(), &Key, Out.data(), Out.size()) !=
                        int(Msg.size()) ||
                    Back != Msg)
                    ++Failures[t];
            }
        });
    }
    // Joining comes before the counters are read; destroying a thread that is still joinable would
    // end the program.
    for (std::thread& T : Threads)
        T.join();
    EXPECT_EQ(Failures, std::vector<int>(8, 0));
}

} // namespace
