// MsgIPayload: FLEX suite payloads decoded into content, format and addresses; the index errors
// of the address lists; the failures of decoding; use after disposal.
#include "Tavrin/MsgIPayload.h"
#include "Tavrin/GeneralException.h"
#include "Tavrin/PlatformExceptions.h"
#include "support/FacadeRaised.h"

#include <gtest/gtest.h>

using namespace Tavrin::QuillmorDotNet;

namespace {

using Bytes = std::vector<uint8_t>;

// Checks a payload object from construction to disposal. Decoding happens in the constructor, so
// the failure cases need only construct one, while the decoding cases go on to compare format,
// data and addresses. Both run from tables whose Name becomes part of the test's name. Addresses
// are compared as one text, with the type as its number, so that a single comparison covers count,
// order, type and value.
std::string Text(const MsgIAddress& A)
{
    return std::to_string(uint32_t(A.AddressType())) + ":" + A.Address();
}

// Joins the addresses with single spaces, as in "2:12 5:x"; a payload without addresses gives an
// empty text.
std::string AddressesText(MsgIPayload& P)
{
    std::string Out;
    for (int64_t i = 0; i < P.ToAddressCount(); ++i)
        Out += (i ? " " : "") + Text(P.ToAddress(i));
    return Out;
}

// A payload and what its decoding must give. Name is used as a test name suffix, so it must be
// unique in the table and hold only letters and digits.
struct DecodeCase
{
    const char* Name;
    Bytes Payload;
    MsgIEncodingType Format;
    Bytes Data;
    // "<type>:<address>" of each "to" address.
    std::string To;
};

class MsgIPayloadDecoding : public testing::TestWithParam<DecodeCase>
{
};

TEST_P(MsgIPayloadDecoding, GivesContentFormatAndAddresses)
{
    const DecodeCase& C = GetParam();
    MsgIPayload P(&C.Payload);
    EXPECT_EQ(P.Format(), C.Format);
    EXPECT_EQ(P.Data(), C.Data);
    EXPECT_EQ(AddressesText(P), C.To);
    // None of these payloads has a sender, so the count must be zero and not an error.
    EXPECT_EQ(P.FromAddressCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MsgIPayloadDecoding,
    testing::Values(
        // The codecs' types 0 to 5 are the interface's 1 to 6: email, pager, ..., fax, phone.
        DecodeCase{"BmoTypedText",
                   {0xFD, 0x1A, 'E', 'a', 'b', 0xC2, 0x02, 'h', 'i'},
                   MsgIEncodingType::PlainTxt,
                   {'h', 'i'},
                   "1:ab"},
        DecodeCase{"BmoTwoAddressesAndSuiteContent",
                   {0xFD, 0x1A, 'P', '1', '2', 0x1F, 0x1A, 'F', 'x', 0xC0, 0x01, 0x07},
                   MsgIEncodingType::FlexSuite,
                   {0x07},
                   "2:12 5:x"},
        DecodeCase{"BmoUntypedText", {0xFD, 'h', 'i'}, MsgIEncodingType::PlainTxt, {'h', 'i'}, ""},
        DecodeCase{"UarTextAddressAndBinary",
                   {0x15, 0x11, 0x03, 'a', 'b', 'c', 0x48, '0', 0x00, 0x02, 0x01, 0x02},
                   MsgIEncodingType::Binary,
                   {0x01, 0x02},
                   "2:abc"}),
    [](const testing::TestParamInfo<DecodeCase>& Info) { return Info.param.Name; });

struct FailureCase
{
    const char* Name;
    Bytes Payload;
    const char* Message;
};

class MsgIPayloadFailures : public testing::TestWithParam<FailureCase>
{
};

TEST_P(MsgIPayloadFailures, RaiseGeneralExceptionWithTheirText)
{
    const FailureCase& C = GetParam();
    // The object is constructed and dropped inside the lambda; the exception must come from the
    // constructor, as nothing else is called.
    EXPECT_EQ(QmTest::Raised<GeneralException>([&] { MsgIPayload P(&C.Payload); }).Message(),
              C.Message);
}

// The texts are compared exactly, spacing included: "Parsing error." and "Unknown encoding type."
// follow two spaces, "Unknown decoding error." only one. An empty payload is a decoding failure,
// unlike a null one, which is an argument error.
INSTANTIATE_TEST_SUITE_P(
    Cases, MsgIPayloadFailures,
    testing::Values(FailureCase{"Empty", {}, "Decoding of payload has failed.  Parsing error."},
                    FailureCase{"UnknownKind",
                                {0x42, 0x01},
                                "Decoding of payload has failed.  Unknown encoding type."},
                    FailureCase{"Encrypted",
                                {0x11, 0x2C, 0x01, 0xC2},
                                "Decoding of payload has failed. Unknown decoding error."},
                    FailureCase{"UarAddressPastItsEnd",
                                {0x15, 0x11, 0x05, 'a'},
                                "Decoding of payload has failed.  Parsing error."}),
    [](const testing::TestParamInfo<FailureCase>& Info) { return Info.param.Name; });

TEST(MsgIPayload, AddressIndexesAreCheckedAgainstTheirList)
{
    const Bytes Two = {0xFD, 0x1A, 'P', '1', 0x1F, 0x1A, 'T', '2', 0xC2, 0x00};
    MsgIPayload P(&Two);
    EXPECT_EQ(Text(P.ToAddress(1)), "6:2"); // before the count was asked for
    // Index 2 equals the count and so is the first one out of range; the text names the last valid
    // index, 1.
    QmTest::ExpectArgumentError([&] { P.ToAddress(2); }, true, "index",
                                "index must be between 0 and 1");
    QmTest::ExpectArgumentError([&] { P.ToAddress(-1); }, true, "index",
                                "index must be between 0 and 1");
    // An empty list is reported as a GeneralException with its own text, not as an argument error,
    // since no index could be valid.
    EXPECT_EQ(QmTest::Raised<GeneralException>([&] { P.FromAddress(0); }).Message(),
              "There are no From Addresses present.");

    // With a single address the range would be "0 and 0", so the text has a different wording.
    const Bytes One = {0xFD, 0x1A, 'E', 'a', 0xC2, 0x00};
    MsgIPayload Single(&One);
    QmTest::ExpectArgumentError([&] { Single.ToAddress(1); }, true, "index",
                                "index can only be 0.");

    const Bytes None = {0xFD, 'x'};
    MsgIPayload Bare(&None);
    EXPECT_EQ(QmTest::Raised<GeneralException>([&] { Bare.ToAddress(0); }).Message(),
              "There are no To Addresses present.");
}

TEST(MsgIPayload, GivesItsDataAsTextOnlyForPlainText)
{
    const Bytes Text = {0xFD, 'h', 'i'};
    EXPECT_EQ(MsgIPayload(&Text).GetDataAsText(), "hi");
    // This payload decodes without error; only asking for its data as text fails, because its
    // format is not plain text.
    const Bytes Suite = {0xFD, 0x1A, 'E', 'a', 0xC0, 0x01, 0x07};
    MsgIPayload P(&Suite);
    EXPECT_EQ(QmTest::Raised<GeneralException>([&] { P.GetDataAsText(); }).Message(),
              "Data is not plain text.");
}

TEST(MsgIPayload, RefusesNullAndUseAfterDisposal)
{
    QmTest::ExpectArgumentError([] { MsgIPayload P(nullptr); }, false, "Payload",
                                "Payload cannot be null.");
    const Bytes Text = {0xFD, 'h', 'i'};
    MsgIPayload P(&Text);
    P.Dispose();
    // A second disposal must do nothing and raise nothing.
    P.Dispose();
    EXPECT_EQ(QmTest::Raised<ObjectDisposedException>([&] { P.Data(); }).ObjectName(),
              "Tavrin.QuillmorDotNet.MsgIPayload");
    // The payload has no addresses, which would raise a GeneralException about that; getting
    // ObjectDisposedException shows that disposal is checked first.
    EXPECT_THROW(P.ToAddress(0), ObjectDisposedException);
}

} // namespace
