// MsgIDecodedPayload over an interface message: each field as set and read, the changes the
// message refuses, null arguments, a message over received bytes, and use after disposal.
#include "Tavrin/MsgIDecodedPayload.h"
#include "Qmf/CQmfInterfaceMsg.h"
#include "Qmf/QmfResultCodes.h"
#include "Tavrin/GeneralException.h"
#include "Tavrin/PlatformExceptions.h"
#include "support/FacadeRaised.h"

#include <gtest/gtest.h>

using namespace Tavrin::QuillmorDotNet;

namespace {

using Bytes = std::vector<uint8_t>;

// The code expected wherever the message turns a change down in these tests: the refusal cases
// below, a message over too few bytes, and a message after Cleanup.
constexpr int64_t Refused = QmfRc::UnexpectedError;
// Thirty-two one bits, held in an int64_t so that it compares as 4294967295 and not as -1. A new
// message reports it as its default receiver, and passed to ReceiverStr as an index it selects
// whichever receiver is set as the default.
constexpr int64_t DefaultReceiver = 0xFFFFFFFF;

TEST(MsgIDecodedPayload, ANewMessageIsEmpty)
{
    MsgIDecodedPayload P;
    EXPECT_EQ(P.ReceiverCnt(), 0);
    EXPECT_EQ(P.McrCnt(), 0);
    EXPECT_EQ(P.DefaultReceiver(), DefaultReceiver);
    EXPECT_EQ(P.ContentLen(), 0);
    EXPECT_TRUE(P.Contents().empty());
    EXPECT_EQ(P.Subject(), "");
    // An index with no receiver gives a result that tests false, which keeps "not there" apart
    // from an empty text. The type of such a receiver reads as Unknown. Neither raises.
    EXPECT_FALSE(P.ReceiverStr(0));
    EXPECT_EQ(P.ReceiverType(0), MsgIAddressType::Unknown);
}

TEST(MsgIDecodedPayload, KeepsWhatIsSet)
{
    MsgIDecodedPayload P;
    // The subject ends at the carriage return: "a\rb" reads back as "a".
    P.SetSubject("a\rb");
    const Bytes Prog = {1, 2, 3};
    P.SetProgramStr(&Prog);
    P.Sender("ops@example", MsgIAddressType::Email);
    P.AddReceiver("1234", MsgIAddressType::Pager);
    P.AddReceiver("5678", MsgIAddressType::TAP);
    // Replaces the second receiver in place, text and type together, so "5678" as TAP becomes
    // "9999" as WCTP and the count stays 2.
    P.UpdateReceiver("9999", MsgIAddressType::WCTP, 1);
    P.SetDefaultReceiver(1);
    P.AddMcr("yes");
    P.AddMcr("no");
    P.UpdateMcr("maybe", 1);
    const Bytes Body = {'h', 'i'};
    // The contents go in after the receivers and responses because adding either once there are
    // contents is refused, as the ReceiverAfterContents and ResponseAfterContents cases show.
    P.SetContents(&Body);
    P.SetContentType(MsgIEncodingType::VCard);
    P.SetFlags(MsgIMsgFlag::EncryptMsg | MsgIMsgFlag::AllowTrunc);
    // The largest time that is accepted; 4294967296 raises an argument error in the null and range
    // test below.
    P.SetDeliverBefore(4294967295);
    P.SetPriority(9);
    P.SetSvcLevelAllowed(MsgIServiceLevelFlag::LimitedRoaming);

    EXPECT_EQ(P.Subject(), "a");
    EXPECT_EQ(P.ProgramStr(), Prog);
    EXPECT_EQ(P.ProgramLen(), 3);
    EXPECT_EQ(P.SenderStr(), "ops@example");
    EXPECT_EQ(P.SenderType(), MsgIAddressType::Email);
    EXPECT_EQ(P.ReceiverCnt(), 2);
    EXPECT_EQ(P.ReceiverStr(0), "1234");
    // The default index resolves through SetDefaultReceiver(1) to the second receiver, which by
    // then holds the updated text.
    EXPECT_EQ(P.ReceiverStr(DefaultReceiver), "9999");
    EXPECT_EQ(P.ReceiverType(1), MsgIAddressType::WCTP);
    EXPECT_EQ(P.DefaultReceiver(), 1);
    EXPECT_EQ(P.McrCnt(), 2);
    EXPECT_EQ(P.McrStr(1), "maybe");
    // With two responses, index 2 is the first that has none.
    EXPECT_FALSE(P.McrStr(2));
    EXPECT_EQ(P.Contents(), Body);
    EXPECT_EQ(P.ContentLen(), 2);
    EXPECT_EQ(P.ContentType(), MsgIEncodingType::VCard);
    EXPECT_EQ(P.Flags(), MsgIMsgFlag::EncryptMsg | MsgIMsgFlag::AllowTrunc);
    EXPECT_EQ(P.DeliverBefore(), 4294967295);
    EXPECT_EQ(P.Priority(), 9);
    EXPECT_EQ(P.SvcLevelAllowed(), MsgIServiceLevelFlag::LimitedRoaming);

    // Clearing drops the content type along with the bytes: VCard goes back to PlainTxt.
    P.ClearContents();
    EXPECT_EQ(P.ContentLen(), 0);
    EXPECT_EQ(P.ContentType(), MsgIEncodingType::PlainTxt);
}

// One change that the message must refuse. Name becomes the last part of the test's name, so it
// has to be unique among the cases and made of letters and digits.
struct RefusalCase
{
    const char* Name;
    std::function<void(MsgIDecodedPayload&)> Change;
};

class MsgIDecodedPayloadRefusals : public testing::TestWithParam<RefusalCase>
{
};

// A message with one receiver, one response and contents.
TEST_P(MsgIDecodedPayloadRefusals, RaiseTheMessagesCodeAndChangeNothing)
{
    MsgIDecodedPayload P;
    P.AddReceiver("r", MsgIAddressType::Pager);
    P.AddMcr("m");
    const Bytes Body = {'x'};
    P.SetContents(&Body);
    // The change runs on a message that already holds contents, so the cases that add a receiver
    // or a response are refused for their order and not for their text.
    EXPECT_EQ(QmTest::FailCodeOf([&] { GetParam().Change(P); }), Refused);
    EXPECT_EQ(P.ReceiverCnt(), 1);
    EXPECT_EQ(P.McrCnt(), 1);
    EXPECT_EQ(P.Contents(), Body);
    EXPECT_EQ(P.Subject(), "");
}

// A number in a case's name is the length or width that is refused: a subject of 128 characters, a
// program of 32 bytes, a sender of 252 characters, a response of 36. The "NotThere" cases use
// index 1 where there is one receiver, and index -1 for a response.
INSTANTIATE_TEST_SUITE_P(
    Cases, MsgIDecodedPayloadRefusals,
    testing::Values(
        RefusalCase{"SubjectOf128",
                    [](MsgIDecodedPayload& P) { P.SetSubject(std::string(128, 's')); }},
        RefusalCase{"ProgramOf32",
                    [](MsgIDecodedPayload& P) {
                        const Bytes Prog(32, 1);
                        P.SetProgramStr(&Prog);
                    }},
        RefusalCase{
            "SenderOf252",
            [](MsgIDecodedPayload& P) { P.Sender(std::string(252, 's'), MsgIAddressType::Fax); }},
        RefusalCase{"ReceiverAfterContents",
                    [](MsgIDecodedPayload& P) { P.AddReceiver("second", MsgIAddressType::Pager); }},
        RefusalCase{
            "ReceiverThatIsNotThere",
            [](MsgIDecodedPayload& P) { P.UpdateReceiver("r", MsgIAddressType::Pager, 1); }},
        RefusalCase{"ReceiverBeyond32Bits",
                    [](MsgIDecodedPayload& P) {
                        // The low 32 bits of this index are zero. Cut down to 32 bits it would
                        // name receiver 0, which exists, and the update would go through; the
                        // refusal shows that the index is checked at its full width.
                        P.UpdateReceiver("r", MsgIAddressType::Pager, 0x100000000);
                    }},
        RefusalCase{"ResponseAfterContents", [](MsgIDecodedPayload& P) { P.AddMcr("late"); }},
        RefusalCase{"ResponseOf36",
                    [](MsgIDecodedPayload& P) { P.UpdateMcr(std::string(36, 'm'), 0); }},
        RefusalCase{"ResponseThatIsNotThere", [](MsgIDecodedPayload& P) { P.UpdateMcr("m", -1); }}),
    [](const testing::TestParamInfo<RefusalCase>& Info) { return Info.param.Name; });

TEST(MsgIDecodedPayload, RefusesItsNullArgumentsAndTimesOutOfRange)
{
    MsgIDecodedPayload P;
    // The cast gives the null a type, so that the constructor taking bytes is the one called. The
    // false that follows goes with the null arguments in this test; the two times out of range
    // pass true.
    QmTest::ExpectArgumentError([] { MsgIDecodedPayload Q(static_cast<const Bytes*>(nullptr)); },
                                false, "Payload", "Payload cannot be null.");
    QmTest::ExpectArgumentError([&] { P.SetContents(nullptr); }, false, "Payload",
                                "Payload cannot be null.");
    QmTest::ExpectArgumentError([&] { P.SetSubject(nullptr); }, false, "Subject",
                                "Subject cannot be null.");
    QmTest::ExpectArgumentError([&] { P.SetProgramStr(nullptr); }, false, "Prog",
                                "Prog cannot be null.");
    QmTest::ExpectArgumentError([&] { P.Sender(nullptr, MsgIAddressType::Email); }, false, "Sender",
                                "Sender cannot be null.");
    QmTest::ExpectArgumentError([&] { P.AddReceiver(nullptr, MsgIAddressType::Email); }, false,
                                "Receiver", "Receiver cannot be null.");
    QmTest::ExpectArgumentError([&] { P.UpdateReceiver(nullptr, MsgIAddressType::Email, 0); },
                                false, "Receiver", "Receiver cannot be null.");
    QmTest::ExpectArgumentError([&] { P.AddMcr(nullptr); }, false, "Mcr", "Mcr cannot be null.");
    QmTest::ExpectArgumentError([&] { P.UpdateMcr(nullptr, 0); }, false, "Mcr",
                                "Mcr cannot be null.");
    // One more than 32 bits can hold, and below it one less than zero: the nearest values outside
    // the range on either side.
    QmTest::ExpectArgumentError([&] { P.SetDeliverBefore(4294967296); }, true, "Timestamp",
                                "Timestamp must be between 0 and 4294967295.");
    QmTest::ExpectArgumentError([&] { P.SetDeliverBefore(-1); }, true, "Timestamp",
                                "Timestamp must be between 0 and 4294967295.");
    // The refused times left the field at zero.
    EXPECT_EQ(P.DeliverBefore(), 0);
}

TEST(MsgIDecodedPayload, ReadsAMessageFromItsBytes)
{
    CQmfInterfaceMsg Native(nullptr);
    ASSERT_EQ(Native.SetSubject("from the wire"), 0u);
    ASSERT_EQ(Native.AddReceiver("42", 2), 0u);
    // Copies the used part of the native message's buffer into a vector, which then stands for
    // bytes as received. Address type 2, given to the native message as a number, comes back from
    // the facade as Pager.
    const uint8_t* DataP = Native.GetOda()->DataP();
    const Bytes Wire(DataP, DataP + Native.GetOda()->Used());
    MsgIDecodedPayload P(&Wire);
    EXPECT_EQ(P.Subject(), "from the wire");
    EXPECT_EQ(P.ReceiverStr(0), "42");
    EXPECT_EQ(P.ReceiverType(0), MsgIAddressType::Pager);

    // Bytes that do not hold a whole message give one without a buffer.
    const Bytes Short(Wire.begin(), Wire.begin() + 100);
    // The constructor does not raise over the cut bytes: reading gives empty values, and the first
    // change is what fails. Taking 100 bytes relies on Wire being at least that long.
    MsgIDecodedPayload Empty(&Short);
    EXPECT_EQ(Empty.Subject(), "");
    EXPECT_EQ(QmTest::FailCodeOf([&] { Empty.SetSubject("x"); }), Refused);
}

TEST(MsgIDecodedPayload, ReadsAsEmptyAfterCleanupAndRefusesEverythingAfterDispose)
{
    MsgIDecodedPayload P;
    P.SetSubject("s");
    // Cleanup and Dispose differ. After Cleanup the object can still be read, as empty, and
    // changes fail with the message's code; after Dispose even a read raises
    // ObjectDisposedException.
    P.Cleanup();
    EXPECT_EQ(P.Subject(), "");
    EXPECT_EQ(QmTest::FailCodeOf([&] { P.AddMcr("m"); }), Refused);
    P.Dispose();
    // A second Dispose must do nothing and raise nothing.
    P.Dispose();
    EXPECT_EQ(QmTest::Raised<ObjectDisposedException>([&] { P.Subject(); }).ObjectName(),
              "Tavrin.QuillmorDotNet.MsgIDecodedPayload");
    // The null argument would raise an argument error on a live object, so this also fixes the
    // order of the checks: disposal comes first.
    EXPECT_THROW(P.SetContents(nullptr), ObjectDisposedException);
}

} // namespace
