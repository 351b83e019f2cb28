// The billing data client against a scripted server: its configuration and pool, the exact
// request of GetNext, the result read from answers of each kind and of wrong kinds, the
// asynchronous form, the factory's receive rules with their lines, and the answer to the
// server's requests.
#include "Interface/CBdiClient.h"
#include "Interface/BmiResultCodes.h"
#include "Qmf/CMallocPool.h"
#include "Qmf/QmfResultCodes.h"
#include "bdi/support/BdiTestData.h"
#include "support/FactoryCases.h"
#include "support/PduTestData.h"
#include "support/ScriptedClientTest.h"

#include <cstdio>
#include <mutex>

namespace {

using namespace BdiTest;
using QmTest::Hex;
using QmTest::Segment;

// A scripted peer plays the server, and most tests compare short texts. BdiClientCases pairs each
// GetNext call with the request bytes expected, the answer to send and the outcome, which Outcome
// writes as one string. The asynchronous test uses the same strings: SetRx puts them in Replies
// under a lock, and the test waits until both are there. The remaining tests need no connection:
// they call the answer reader, the PDU factory and the frame encoder directly, and PolicyLine
// builds the log lines expected of the factory.
constexpr DummyArg D{};
constexpr uint32_t Queued = uint32_t(BdiActivity::ActForwardMessageQueued);

using CBdiTestClient = QmTest::TNotingClient<CBdiClient>;
using SyncCase = QmTest::TRequestCase<CBdiTestClient>;

class BdiClientTest : public QmTest::TScriptedClientTest<CBdiTestClient>
{
protected:
    BdiClientTest() : TScriptedClientTest(CBdiPdu_RspGeneral::ID) {}
};

// "00000000 overflow 2 left 5: 7 8" for a set, the code and "no set" for a failure.
std::string Outcome(uint32_t Result, CBdiRecordSet* SetP)
{
    // The missing set decides, whatever the code, so a success that brings no set cannot pass for
    // an empty batch.
    if (!SetP) return Hex(Result) + " no set";
    std::string Text = Hex(Result) + (SetP->Overflow() ? " overflow " : " ") +
                       std::to_string(SetP->Count()) + " left " +
                       std::to_string(SetP->RemainingCount()) + ":";
    // The sequence number is narrowed to 32 bits for the text, which is enough for the small
    // numbers used here.
    for (uint32_t i = 0; i < SetP->Count(); ++i)
        Text += " " + std::to_string(uint32_t(SetP->RecordP(i)->SequenceNum));
    return Text;
}

std::vector<SyncCase> BdiClientCases()
{
    // SetP is new and null in each call, so Outcome sees only what GetNext stored.
    auto Next = [](uint32_t Max) {
        return [Max](CBdiTestClient& C) {
            TQmfRef<CBdiRecordSet> SetP;
            const uint32_t Result = C.GetNext(Max, &SetP);
            return Outcome(Result, SetP);
        };
    };
    // Empty Data selects the constructor without a segment, which makes an answer with no data at
    // all. WireSet(0, 0) is different: it is data that holds a set of no records.
    auto Set = [](uint32_t Result, const Bytes& Data) {
        return [=]() -> TQmfRef<CTriPdu> {
            return Data.empty() ? new CBdiPdu_RspGetRecordSet(Result, D, 0)
                                : new CBdiPdu_RspGetRecordSet(Result, Segment(Data), D, 0);
        };
    };
    auto General = [](uint32_t Result) {
        return [Result]() -> TQmfRef<CTriPdu> { return new CBdiPdu_RspGeneral(Result, D, 0); };
    };
    // The first word carries the overflow mark in its top bit and the count below it: 0x80000002
    // reads as overflow with 2 records, and the 5 as the number left.
    const Bytes Two =
        WireSet(0x80000002, 5, {WireRecord(7, Queued), WireRecord(8, Queued, {"abc"})});
    Bytes Cut = Two;
    // The loss falls at the end, in the last record, yet the whole set is refused; the intact
    // first record is not handed out.
    Cut.resize(Cut.size() - 8);
    // Sent once with a complete set, where the code must win over the data, and once in a general
    // response; both have to end in the same outcome.
    const uint32_t Refused = BmiRc::OChannelEmpty;
    // clang-format off
    return {
        {"a batch", Next(100), 0x00, 10, CWire().U32(100), {}, Set(0, Two), "00000000 overflow 2 left 5: 7 8", "GetNext"},
        {"the largest maximum", Next(0xFFFFFFFF), 0x00, 10, CWire().U32(0xFFFFFFFF), {}, Set(0, WireSet(0, 0)), "00000000 0 left 0:", "GetNext"},
        {"refused with data", Next(1), 0x00, 10, CWire().U32(1), {}, Set(Refused, Two), "41300109 no set", "GetNext"},
        {"no data", Next(1), 0x00, 10, CWire().U32(1), {}, Set(0, {}), "41100600 no set", "GetNext"},
        {"last record cut", Next(1), 0x00, 10, CWire().U32(1), {}, Set(0, Cut), "41100601 no set", "GetNext"},
        {"general refusal", Next(1), 0x00, 10, CWire().U32(1), {}, General(Refused), "41300109 no set", "GetNext"},
        {"general success carries no set", Next(1), 0x00, 10, CWire().U32(1), {}, General(0), "41100009 no set", "GetNext"},
    };
    // clang-format on
}

TEST_F(BdiClientTest, ConfigurationAndPool)
{
    EXPECT_TRUE(
        QmTest::SameConfig(CBdiClient::_BdiConfig,
                           TriConfig{10000, 4, 0, 10000, 0, 2, {0x2B, 0xEE}, {0, 0}, 0, 1, "bdi"}));
    EXPECT_TRUE(LoggedInWith(CBdiClient::_BdiConfig));
    // Given null for both arguments, the client makes a pool of its own, whose name and limit are
    // checked next.
    TQmfRef<CBdiTestClient> OwnPoolP(new CBdiTestClient(nullptr, nullptr));
    EXPECT_EQ(OwnPoolP->PoolP()->Name(), std::string("Bdi Client"));
    // The cast to a reference throws if the pool is of another kind, which fails the test. The
    // limit 0x100000 is 1,048,576 bytes.
    EXPECT_EQ(dynamic_cast<CMallocPool&>(*OwnPoolP->PoolP()).MaxSpace(), 0x100000u);
}

TEST_F(BdiClientTest, GetNextSendsItsMaximumAndReadsEveryKindOfAnswer)
{
    ExpectRequestCases(BdiClientCases());
}

TEST(BdiAnswer, AnAnswerOfAnotherKindIsUnexpected)
{
    // SetP starts out holding a set, so finding it null afterwards proves that the failed read
    // cleared it.
    TQmfRef<CBdiRecordSet> SetP(new CBdiRecordSet(Segment(WireSet(0, 0))));
    TQmfRef<CTriPdu> RequestP(new CBdiPdu_ReqGetRecordSet(1, D, 0));
    EXPECT_EQ(BdiAnswerRecordSet(0, RequestP, nullptr, &SetP), TriRc::UnexpectedPduID);
    EXPECT_FALSE(SetP);
    // A success without any answer counts as one of the wrong kind.
    EXPECT_EQ(BdiAnswerRecordSet(0, nullptr, nullptr, &SetP), TriRc::UnexpectedPduID);
    // A failed result is passed on as it is, before the missing answer is considered.
    EXPECT_EQ(BdiAnswerRecordSet(TriRc::Timeout, nullptr, nullptr, &SetP), TriRc::Timeout);
}

std::mutex RepliesLock;
// Filled by the receivers' Reply and polled by the test, with RepliesLock held on both sides.
std::vector<std::string> Replies;

struct SetRx : CBdiRspRx_RecordSet
{
    using CBdiRspRx_RecordSet::CBdiRspRx_RecordSet;
    void Reply(uint32_t Result, TQmfRef<CBdiRecordSet> SetP) override
    {
        std::lock_guard<std::mutex> Guard(RepliesLock);
        Replies.push_back(Outcome(Result, SetP));
        // The receiver is made with new and ends itself here. Guard holds a mutex outside the
        // object, so releasing it after the delete touches no member.
        delete this;
    }
};

TEST_F(BdiClientTest, TheAsynchronousFormEndsItsReceiverOnceWithTheAnswerRead)
{
    // The list is global and would otherwise keep entries from an earlier run of the test.
    Replies.clear();
    // The two requests go out with serial numbers 0 and 1, and the answers below name the same
    // numbers to reach the right receiver.
    ClientP->GetNext(3, new SetRx(ClientP, "first"));
    ExpectRequest(0x00, 0, 10, Tri_CurrentTime(), CWire().U32(3), {});
    ClientP->GetNext(4, new SetRx(ClientP, "second"));
    ExpectRequest(0x00, 1, 10, Tri_CurrentTime(), CWire().U32(4), {});
    ASSERT_TRUE(Peer.Send(*TQmfRef<CTriPdu>(new CBdiPdu_RspGetRecordSet(
                              0, Segment(WireSet(1, 0, {WireRecord(9, Queued)})), D, 0)),
                          0));
    ASSERT_TRUE(Peer.Send(*TQmfRef<CTriPdu>(new CBdiPdu_RspGeneral(BmiRc::StateError, D, 0)), 1));
    ASSERT_TRUE(WaitFor([] {
        std::lock_guard<std::mutex> Guard(RepliesLock);
        return Replies.size() == 2;
    }));
    // The first text stands for one record, numbered 9, with no overflow and none left; the second
    // answer is a refusal, so it has only its code.
    EXPECT_EQ(Replies, (std::vector<std::string>{"00000000 1 left 0: 9", "41300100 no set"}));
}

TEST_F(BdiClientTest, RequestsFromTheServerAreAnsweredBadPduId)
{
    ASSERT_TRUE(Peer.Send(*TQmfRef<CTriPdu>(new CBdiPdu_ReqGetRecordSet(5, D, 0)), 0));
    ExpectAnswer(0, TriRc::BadPduId);
    // The refused request must not cost the client its connection.
    EXPECT_EQ(ClientP->State(), TriClientState_Connected);
}

// The lines of the billing data policy: "pdu <code>" a PDU that cannot be made, "oda" data on
// a PDU that takes none, "data <code>" data that cannot be held.
std::string PolicyLine(const QmTest::FactoryCase& C)
{
    // Logged is a kind followed by a code. The offsets 5 and 4 below skip "data " and "pdu ", so
    // "pdu 4110000a" ends its line in Error=4110000a. The data line prints the ID in hexadecimal
    // and the others in decimal: 0x4002 appears as 4002 in one and as 16386 in the other.
    const std::string Logged = C.Logged;
    char Line[160];
    if (Logged == "oda")
        std::snprintf(Line, sizeof Line, "e Unexpected ODA (PduID=%04x)", C.PduID);
    else if (Logged.rfind("data ", 0) == 0)
        std::snprintf(Line, sizeof Line,
                      "e <- Error %s allocating PDU (PduID=%u, PduLen=%u, OdaLen=%u)",
                      Logged.c_str() + 5, C.PduID, C.PduLen, C.OdaLen);
    else
        std::snprintf(Line, sizeof Line,
                      "e <- PDU allocation failure (PduID=%u, PduLen=%u, OdaLen=%u, Error=%s)",
                      C.PduID, C.PduLen, C.OdaLen, Logged.c_str() + 4);
    return Line;
}

TEST(BdiPduFactory, RecordSetsIntoSegmentsAndEveryRefusalInItsOwnLine)
{
    // Each case gives ID, body length and data length, then the PDU expected and the line logged.
    // 0x4001 takes data into a segment, 0x4002 refuses data as well as a body of 8 bytes in place
    // of 4, and 0x4003 is not known.
    CIfPduFactory Factory(BdiPdus(), QmfCreateMallocPool(0, false, "factory test"));
    QmTest::ExpectFactoryCases(Factory,
                               {
                                   {0x4001, 4, 0, "4001 no-data", ""},
                                   {0x4001, 4, 64, "4001 segment 64", ""},
                                   {0x4002, 4, 0, "4002 no-data", ""},
                                   {0x4002, 4, 8, "none", "oda"},
                                   {0x0000, 4, 0, "0000 no-data", ""},
                                   {0x4002, 8, 0, "none", "pdu 4110000a"},
                                   {0x4003, 4, 0, "none", "pdu 41100008"},
                               },
                               &PolicyLine);
    // Sixteen bytes cannot hold even the PDU, so a trash PDU with ID 0000 takes its place.
    CIfPduFactory Starved(BdiPdus(), QmfCreateMallocPool(16, false, "no room"));
    QmTest::ExpectFactoryCases(Starved, {{0x4002, 4, 0, "0000 trash no-data", "pdu 4100050e"}},
                               &PolicyLine);
    // Here 1024 bytes are enough for the PDU but not for 4096 bytes of data, so the PDU is made
    // and its data goes to trash. The code's letters are compared as text, upper case in this line
    // and lower case in the one above.
    CIfPduFactory NoRoomForData(BdiPdus(), QmfCreateMallocPool(1024, false, "no room for data"));
    QmTest::ExpectFactoryCases(NoRoomForData,
                               {{0x4001, 4, 4096, "4001 trash-data truncated", "data 4100050E"}},
                               &PolicyLine);
}

TEST(BdiPdu, GetNextTravelsAsItsMaximum)
{
    // Made at time 1000, the request carries the deadline 1010, ten seconds on.
    TQmfRef<CTriPdu> PduP(new CBdiPdu_ReqGetRecordSet(0x01020304, D, 1000));
    const auto Frame = QmTest::ParseFrame(QmTest::PduWireBytes(*PduP));
    ASSERT_TRUE(Frame);
    EXPECT_EQ(Frame->Head.PduID, 0x00);
    EXPECT_EQ(Frame->Head.Deadline, 1010u);
    EXPECT_TRUE(QmTest::SameBytes(Frame->Body, CWire().U32(0x01020304)));
    EXPECT_STREQ(BdiPdus().ByID(0x00)->NameP, "GetNext");
}

} // namespace
