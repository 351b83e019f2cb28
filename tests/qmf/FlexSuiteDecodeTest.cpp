// Decoding by the first byte: the statuses of each kind, the size to give the decoder, and the
// encoder's refusals.
#include "Qmf/FlexSuiteCodec.h"
#include "qmf/FlexSuiteDecodedMsg.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the entry points that choose by the first payload byte. One table gives each payload its
// required size and the status of decoding in that size; it serves both the size test and the test
// of buffers that are too small. Further tests compare the general decoder with the parser of each
// kind and show that the encoder leaves its output untouched.
struct KindCase
{
    const char* Name;
    std::vector<uint8_t> Payload;
    size_t RequiredSize;
    uint32_t Status; // decoding in a buffer of the required size
};

// The large skipped field makes the input longer than what it decodes to.
std::vector<uint8_t> UarLongerThanItsDecoding()
{
    // One field of 64 bytes makes 67 bytes of input that decode to no address or content.
    std::vector<uint8_t> In = {0x15, 8, 64};
    In.resize(In.size() + 64, 0xEE);
    return In;
}

// A decodable payload needs the larger of its decoded size and one byte more than the input or the
// 48-byte header. The long UAR therefore needs 67 + 1 = 68, and the one without fields 48 + 1 =
// 49. Unknown kinds ask for 2 bytes whether the input has 8 or 1.
const KindCase kKindCases[] = {
    {"empty", {}, 0, FlexSuite_ParseError},
    {"UAR", {0x15, 17, 2, 'a', 'b'}, 48 + 25 + 3, FlexSuite_Success},
    {"UAR of no fields", {0x15}, 49, FlexSuite_Success},
    {"UAR longer than its decoding", UarLongerThanItsDecoding(), 68, FlexSuite_Success},
    {"UAR parse error", {0x15, 17, 9, 'a'}, 49, FlexSuite_ParseError},
    {"BMO", {0xFD, 'h', 'i'}, 48 + 3, FlexSuite_Success},
    {"SPL", {0x11, 0x2C, 0x01, 0xC2}, 6, FlexSuite_Encrypted},
    {"unknown", {0x00, 1, 2, 3, 4, 5, 6, 7}, 2, FlexSuite_UnknownEncoding},
    {"unknown 0xFF", {0xFF}, 2, FlexSuite_UnknownEncoding},
};

TEST(FlexSuiteDecode, RequiredSizeAndStatusOfEachKind)
{
    for (const KindCase& C : kKindCases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(GetRequiredBufSize(C.Payload.data(), C.Payload.size()), C.RequiredSize);
        EXPECT_EQ(QmTest::FlexDecode(DecodeFlexSuiteMsg, C.Payload, C.RequiredSize).Status,
                  C.Status);
    }
}

TEST(FlexSuiteDecode, RefusesABufferNoLargerThanTheHeaderOrTheInput)
{
    for (const KindCase& C : kKindCases) {
        // The other kinds report their own status even in tiny buffers, such as 6 bytes for SPL,
        // so the floor does not apply to them.
        if (C.Status != FlexSuite_Success) continue;
        SCOPED_TRACE(C.Name);
        const size_t Floor = std::max<size_t>(48, C.Payload.size()) + 1;
        for (size_t Size = 0; Size < Floor; ++Size)
            EXPECT_EQ(QmTest::FlexDecode(DecodeFlexSuiteMsg, C.Payload, Size).Status,
                      FlexSuite_BufferTooSmall)
                << Size;
        // This reaches sizes above the floor: the first UAR has a floor of 49 but needs 76, so 75
        // must still be refused.
        EXPECT_EQ(QmTest::FlexDecode(DecodeFlexSuiteMsg, C.Payload, C.RequiredSize - 1).Status,
                  FlexSuite_BufferTooSmall);
    }
}

TEST(FlexSuiteDecode, DecodesLikeTheParserOfTheKind)
{
    const std::vector<uint8_t> Uar = {0x15, 80, 2, 17, 1, 'a', 0, 2, 0x68, 0xD2};
    const std::vector<uint8_t> Bmo = {0xFD, 0x1A, 'T', '5', 0xC0, 1, 'p'};
    EXPECT_EQ(QmTest::FlexDecode(DecodeFlexSuiteMsg, Uar, 200),
              QmTest::FlexDecode(ParseUAR, Uar, 200));
    // Two equal failures would also pass the comparison above; one address here, and the content
    // below, show that decoding succeeded.
    EXPECT_EQ(QmTest::FlexDecode(DecodeFlexSuiteMsg, Uar, 200).To.size(), 1u);
    EXPECT_EQ(QmTest::FlexDecode(DecodeFlexSuiteMsg, Bmo, 200),
              QmTest::FlexDecode(ParseBMO, Bmo, 200));
    EXPECT_EQ(QmTest::FlexDecode(DecodeFlexSuiteMsg, Bmo, 200).Content, "p");
}

TEST(FlexSuiteEncode, EncodesNoKindAndWritesNothing)
{
    struct
    {
        uint32_t Kind;
        uint32_t Status;
    } const Cases[] = {{FlexSuite_UAR, FlexSuite_NotSupported},
                       {FlexSuite_BMO, FlexSuite_NotSupported},
                       {FlexSuite_SPL, FlexSuite_Encrypted},
                       {0x42, FlexSuite_NotSupported}};
    for (const auto& C : Cases) {
        _FlxSuiteDecodedMsg_ Msg = {C.Kind, nullptr, nullptr, 0, nullptr, 0};
        // The fill value makes a single written byte visible in the comparison after the call.
        std::vector<uint8_t> Out(64, 0xEE);
        EXPECT_EQ(EncodeFlexSuiteMsg(&Msg, Out.data(), Out.size()), C.Status) << C.Kind;
        EXPECT_EQ(Out, std::vector<uint8_t>(64, 0xEE));
    }
    // A null message must be answered before its kind is read.
    EXPECT_EQ(EncodeFlexSuiteMsg(nullptr, nullptr, 0), FlexSuite_NotSupported);
}

} // namespace
