// The messaging client's events from the server kit: each of the fifteen with its values, and
// with handlers that answer, do not answer, raise QuillmorException or raise anything else;
// answers given after the handler returned; requests that came without a responder; a handler
// that disposes its client; the server's forwarded-message responses, which have no event.
#include "Interface/CmiResultCodes.h"
#include "MsgIFacadeFixture.h"
#include "Qmf/CQmfSegOda.h"
#include "Qmf/QmfResultCodes.h"
#include "Tavrin/QuillmorException.h"
#include "ZerER/TriStart.h"
#include "cmi/interface/CmiTestData.h"
#include "support/FacadeRaised.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <stdexcept>

using namespace MsgIFacadeTest;
using namespace Tavrin::QuillmorDotNet;

namespace {

constexpr DummyArg D{};
// The key shown as "5.7" in the expected lines.
constexpr CmiMessageKey Key57{5, 7};

using ArgsHandler = std::function<void(const std::shared_ptr<MsgIRspTxEventArgs>&)>;

// Subscribes a handler of the event's arguments to the event of that name.
#define MSGI_TEST_SUBSCRIBER(E, A, O)                                                              \
    {#E, [](MsgIClient& C, ArgsHandler Fn) {                                                       \
         C.E.Add([Fn](MsgIClient&, const std::shared_ptr<A>& Args) { Fn(Args); });                 \
     }},
// Lets a test pick an event by the name in its EventCase. Each entry wraps the handler so that the
// event's own argument type is passed on as the common base, which is enough to reach the
// responder.
const std::map<std::string, std::function<void(MsgIClient&, ArgsHandler)>> Subscribe = {
    MSGI_CLIENT_EVENTS(MSGI_TEST_SUBSCRIBER)};
#undef MSGI_TEST_SUBSCRIBER

CmiCannedMsgInfo Canned(uint8_t Addr, uint8_t Msg, const char* AddrP, const char* MsgP)
{
    CmiCannedMsgInfo Info{};
    Info.Addr = Addr;
    Info.Msg = Msg;
    CmiSetFieldText(Info.AddrText, sizeof Info.AddrText, AddrP);
    CmiSetFieldText(Info.MsgText, sizeof Info.MsgText, MsgP);
    return Info;
}

CmiMCRInfo Mcr(uint8_t Number, const char* TextP)
{
    CmiMCRInfo Info{};
    Info.MCR = Number;
    CmiSetFieldText(Info.Text, sizeof Info.Text, TextP);
    return Info;
}

CmiGrpRspInfo Group()
{
    CmiGrpRspInfo Info{};
    // These values appear in the GroupRspEvent line in another order: the device, the two receipts
    // as "1/0", the MCR number, then the text.
    Info.DeviceId = 9;
    Info.MCR = 4;
    Info.ReadRcpt = 1;
    Info.DeliveryRcpt = 0;
    CmiSetFieldText(Info.Text, sizeof Info.Text, "0123456789abcdef"); // fills the field
    return Info;
}

// Attaches the payload and hands back the same request, so that a case can build and fill one in a
// single expression.
TQmfRef<CTriPdu> WithPayload(TQmfRef<CTriPdu> PduP, const std::string& Payload)
{
    PduP->Attach(CmiTest::Segment(Payload), false);
    return PduP;
}

// Request is a function and not a finished request because the cases are built once, before the
// tests run, while each test sends a request of its own, stamped with the time at which it is
// made.
struct EventCase
{
    const char* Event;
    std::function<TQmfRef<CTriPdu>()> Request;
    // The record's line (see MsgIRaised).
    std::string Line;

    // Found by GoogleTest when it prints a parameter, so that a failure shows the event's name.
    friend void PrintTo(const EventCase& C, std::ostream* OutP) { *OutP << C.Event; }
};

// One case for each of the fifteen events, used both with no added handler and with each handler
// in HandlerCases. The values sit at the edges where a conversion could go wrong: the top of a
// range, empty texts, a text too long for its field, and a decoded response with no payload, which
// reads as an empty subject and empty contents.
const std::vector<EventCase> EventCases = {
    {"MiscDataMsgEvent",
     []() -> TQmfRef<CTriPdu> {
         return new CCmiPdu_MiscDataMsg(Key57, uint16_t(0xFFFF), D, Tri_CurrentTime());
     },
     "MiscDataMsgEvent 5.7 65535"},
    {"MiscDataRspEvent",
     []() -> TQmfRef<CTriPdu> {
         // 258 is 0x0102, so its two bytes differ: read in the wrong order it would show as 513.
         return new CCmiPdu_MiscDataRsp(Key57, uint16_t(258), D, Tri_CurrentTime());
     },
     "MiscDataRspEvent 5.7 258"},
    {"LongMsgEvent",
     [] {
         // Both halves of the key are above the largest signed 32-bit number, so a signed
         // conversion on the way would show them as negative.
         return LongMsgPdu("hello", {0xFFFFFFFF, 0x80000000});
     },
     "LongMsgEvent 4294967295.2147483648 hello"},
    {"LongRspEvent",
     [] { return WithPayload(new CCmiPdu_LongRsp(Key57, D, Tri_CurrentTime()), "yes"); },
     "LongRspEvent 5.7 yes"},
    {"DecodedLongMsgEvent", [] { return DecodedMsgPdu("meeting", "at noon"); },
     "DecodedLongMsgEvent 5.7 meeting|at noon"},
    {"DecodedLongRspEvent",
     []() -> TQmfRef<CTriPdu> { return new CCmiPdu_DecodedLongRsp(Key57, D, Tri_CurrentTime()); },
     "DecodedLongRspEvent 5.7 |"},
    {"CanMsgEvent",
     []() -> TQmfRef<CTriPdu> {
         return new CCmiPdu_CanMsg(Key57, Canned(1, 2, "desk", "call me"), D, Tri_CurrentTime());
     },
     "CanMsgEvent 5.7 1:2 desk|call me"},
    {"CanRspEvent",
     []() -> TQmfRef<CTriPdu> {
         // The temporary string lasts until the end of the full expression, by which time Canned
         // has copied its text. Of the 260 characters the event carries 252.
         return new CCmiPdu_CanRsp(Key57, Canned(255, 0, "", std::string(260, 'm').c_str()), D,
                                   Tri_CurrentTime());
     },
     "CanRspEvent 5.7 255:0 |" + std::string(252, 'm')},
    {"MsgDeliveredEvent", [] { return DeliveredPdu(CmiRc::DeliveryFailed); },
     "MsgDeliveredEvent 5.7 " + std::to_string(int32_t(CmiRc::DeliveryFailed))},
    {"MsgXStatusEvent",
     []() -> TQmfRef<CTriPdu> { return new CCmiPdu_MsgStatus(Key57, 3u, D, Tri_CurrentTime()); },
     "MsgXStatusEvent 5.7 3"},
    {"MCREvent",
     []() -> TQmfRef<CTriPdu> {
         return new CCmiPdu_MCR(Key57, Mcr(4, "yes"), D, Tri_CurrentTime());
     },
     "MCREvent 5.7 4 yes"},
    {"ServiceLevelEvent",
     []() -> TQmfRef<CTriPdu> {
         // The third and fifth values have bytes that all differ, 0x0304 being 772 and 0x0708090A
         // being 117967114, so swapped bytes or fields would show. The last value is not part of
         // the expected line.
         const CmiServiceLevel Level{0xFFFFFFFF, 2, 0x0304, 0xFFFF, 0x0708090A, 1, 0};
         return new CCmiPdu_ServiceLevel(Level, D, Tri_CurrentTime());
     },
     "ServiceLevelEvent 4294967295 2 772 65535 117967114 1"},
    {"GroupRspEvent",
     []() -> TQmfRef<CTriPdu> {
         return new CCmiPdu_GroupRsp(Key57, Group(), D, Tri_CurrentTime());
     },
     "GroupRspEvent 5.7 9 1/0 4 0123456789abcdef"},
    {"AliasChangedEvent",
     []() -> TQmfRef<CTriPdu> { return new CCmiPdu_AliasChanged(9u, D, Tri_CurrentTime()); },
     "AliasChangedEvent 9"},
    {"AddDataChngEvent",
     []() -> TQmfRef<CTriPdu> {
         return new CCmiPdu_DeviceDataChanged(9u, 3u, D, Tri_CurrentTime());
     },
     "AddDataChngEvent 9 3"},
};

// The parameter comes in through WithParamInterface because MsgIFacade is already a test fixture;
// TestWithParam would bring in a second testing::Test base.
class MsgIEvents : public MsgIFacade, public testing::WithParamInterface<EventCase>
{
};

TEST_P(MsgIEvents, CarryTheirValuesAndUnansweredAreAnsweredTransactionNotSupported)
{
    const EventCase& C = GetParam();
    const QmTest::CTestRsp& Rsp = SendRequest(C.Request());
    ASSERT_TRUE(m_RaisedP->WaitPrefix(C.Event) == C.Line);
    // The event was raised and recorded, yet nothing answered it. The server still gets a reply,
    // so it need not wait for its time-out.
    EXPECT_EQ(QmTest::GeneralAnswer(Rsp), CmiRc::TransactionNotSupported);
}

INSTANTIATE_TEST_SUITE_P(Each, MsgIEvents, testing::ValuesIn(EventCases),
                         [](const testing::TestParamInfo<EventCase>& Info) {
                             return std::string(Info.param.Event);
                         });

// What a handler does with the request, and the answer that the server gets.
struct HandlerCase
{
    const char* Name;
    ArgsHandler Handle;
    uint32_t Answer;
};

// What the server gets for each way a handler can end. The first answer given counts; an exception
// with a code of its own sends that code; anything else that is thrown becomes InternalError; and
// returning without an answer gives TransactionNotSupported.
const std::vector<HandlerCase> HandlerCases = {
    {"Answers",
     [](const std::shared_ptr<MsgIRspTxEventArgs>& A) {
         A->Responder().Respond(CmiRc::DeliveryFailed);
         A->Responder().Respond(0); // answered once: later answers do nothing
         EXPECT_TRUE(A->Responder().IsDisposed());
     },
     CmiRc::DeliveryFailed},
    {"AnswersSuccess",
     [](const std::shared_ptr<MsgIRspTxEventArgs>& A) { A->Responder().Respond(0); }, 0},
    {"DoesNotAnswer", [](const std::shared_ptr<MsgIRspTxEventArgs>&) {},
     CmiRc::TransactionNotSupported},
    {"RaisesQuillmorException",
     [](const std::shared_ptr<MsgIRspTxEventArgs>&) {
         throw CmiException(CmiErrorCode::DeviceQueueFull);
     },
     CmiRc::DeviceQueueFull},
    {"RaisesAnythingElse",
     [](const std::shared_ptr<MsgIRspTxEventArgs>&) { throw std::runtime_error("handler failed"); },
     TriRc::InternalError},
};

class MsgIHandlers : public MsgIFacade,
                     public testing::WithParamInterface<std::tuple<EventCase, HandlerCase>>
{
};

TEST_P(MsgIHandlers, AnswerTheServersRequest)
{
    const auto& [Event, Handler] = GetParam();
    // The lookup by at() throws for an unknown name, so a misspelt event in a case fails the test.
    Subscribe.at(Event.Event)(*m_ClientP, Handler.Handle);
    const QmTest::CTestRsp& Rsp = SendRequest(Event.Request());
    EXPECT_EQ(QmTest::GeneralAnswer(Rsp), Handler.Answer);
    // The line is expected even when the handler raises. Since a raising handler stops those after
    // it, the recorder has to be subscribed before the handler that the test adds.
    EXPECT_EQ(m_RaisedP->WaitPrefix(Event.Event), Event.Line);
}

INSTANTIATE_TEST_SUITE_P(
    EachEvent, MsgIHandlers,
    testing::Combine(testing::ValuesIn(EventCases), testing::ValuesIn(HandlerCases)),
    [](const testing::TestParamInfo<std::tuple<EventCase, HandlerCase>>& Info) {
        // Gives names such as LongMsgEvent_DoesNotAnswer, joined by an underscore because a test
        // name may not hold spaces or punctuation.
        return std::string(std::get<0>(Info.param).Event) + "_" + std::get<1>(Info.param).Name;
    });

TEST_F(MsgIFacade, AHandlerThatRaisesStopsItsRaiseAndTheConnectionStays)
{
    int Later = 0;
    m_ClientP->LongMsgEvent.Add([](MsgIClient&, const std::shared_ptr<LongMsgEventArgs>&) {
        throw QuillmorException(int64_t{0x41700004}, "refused");
    });
    // Subscribed after the handler that raises, so it must never be reached: Later stays 0 over
    // both requests.
    m_ClientP->LongMsgEvent.Add(
        [&Later](MsgIClient&, const std::shared_ptr<LongMsgEventArgs>&) { ++Later; });
    EXPECT_EQ(QmTest::GeneralAnswer(SendRequest(LongMsgPdu("a"))), 0x41700004u);
    // A second request gets the same answer, which shows that the failing handler stays subscribed
    // and that the client goes on taking requests.
    EXPECT_EQ(QmTest::GeneralAnswer(SendRequest(LongMsgPdu("b"))), 0x41700004u);
    EXPECT_EQ(Later, 0);
    // The server's answer is set up before the call that needs it. Getting cookie 8 back shows
    // that the connection still works in the other direction too.
    Answer(AnswerCookie(0, 8));
    EXPECT_EQ(m_ClientP->GetNewCookie(), 8);
}

TEST_F(MsgIFacade, AHandlerMayKeepTheArgumentsAndAnswerLater)
{
    // Guards Kept, which the handler fills while the test body reads it.
    std::mutex Lock;
    std::vector<std::shared_ptr<LongMsgEventArgs>> Kept;
    m_ClientP->LongMsgEvent.Add([&](MsgIClient&, const std::shared_ptr<LongMsgEventArgs>& A) {
        std::lock_guard<std::mutex> Guard(Lock);
        // Keeping the shared pointer keeps the arguments alive after the handler returns, and that
        // holds back the automatic answer.
        Kept.push_back(A);
    });
    const QmTest::CTestRsp& Answered = SendRequest(LongMsgPdu("answered"));
    const QmTest::CTestRsp& Dropped = SendRequest(LongMsgPdu("dropped"));
    ASSERT_EQ(m_RaisedP->WaitPrefix("LongMsgEvent 5.7 dropped"), "LongMsgEvent 5.7 dropped");
    // The handler has the request but has not answered it, so the server must still be waiting.
    EXPECT_FALSE(Answered.Done());
    std::lock_guard<std::mutex> Guard(Lock);
    ASSERT_EQ(Kept.size(), 2u);
    // Requests are raised in the order sent, so the first kept is "answered" and the second
    // "dropped".
    Kept[0]->Responder().Respond(CmiRc::MessageBumped);
    EXPECT_EQ(QmTest::GeneralAnswer(Answered), CmiRc::MessageBumped);
    // Released unanswered, the arguments answer for it.
    Kept[1].reset();
    EXPECT_EQ(QmTest::GeneralAnswer(Dropped), CmiRc::TransactionNotSupported);
}

TEST_F(MsgIFacade, DisposedArgumentsLeaveTheRequestToItsTimeout)
{
    // Disposing differs from releasing: released arguments answer TransactionNotSupported, while
    // disposed ones send nothing and the request ends as a time-out without a response.
    m_ClientP->LongMsgEvent.Add(
        [](MsgIClient&, const std::shared_ptr<LongMsgEventArgs>& A) { A->Dispose(); });
    // Due within a tick, so that the kit's time-out comes soon.
    const QmTest::CTestRsp& Rsp = SendRequest(LongMsgPduDueIn("lost", 1));
    ASSERT_TRUE(Rsp.Wait());
    EXPECT_FALSE(Rsp.Response());
    EXPECT_EQ(Rsp.Result(), TriRc::Timeout);
}

TEST_F(MsgIFacade, ARequestSentAsAnEventIsRaisedWithADisposedResponder)
{
    bool Disposed = false;
    m_ClientP->MsgDeliveredEvent.Add(
        [&](MsgIClient&, const std::shared_ptr<MsgDeliveredEventArgs>& A) {
            // Noted inside the handler, before its own call to Respond, so that the test sees the
            // state in which the responder arrived.
            Disposed = A->Responder().IsDisposed();
            A->Responder().Respond(0);
        });
    // The shift binds before the or: the kind of PDU goes in from bit 14 up, with the message's ID
    // below it.
    const uint32_t AsEvent = CTriPdu::PduEvent << 14 | CCmiPdu_MsgDelivered::ID;
    // The body is written by hand as three 32-bit values, the key 5 and 7 and then the result 0,
    // which the record shows as "5.7 0".
    SendEvent(CmiTest::Raw(AsEvent, QmTest::CWire().U32(5).U32(7).U32(0)));
    ASSERT_EQ(m_RaisedP->WaitPrefix("MsgDeliveredEvent"), "MsgDeliveredEvent 5.7 0");
    EXPECT_TRUE(Disposed);
}

TEST_F(MsgIFacade, AHandlerMayDisposeItsClient)
{
    m_ClientP->LongMsgEvent.Add([](MsgIClient& Sender, const std::shared_ptr<LongMsgEventArgs>& A) {
        Sender.Dispose();
        // The connection closes once the handler has returned: an answer given before still
        // goes out.
        A->Responder().Respond(0);
    });
    // With so short a due time, an answer lost in the closing would soon show as a time-out; a
    // result of 0 means that it went out.
    const QmTest::CTestRsp& Rsp = SendRequest(LongMsgPduDueIn("bye", 1));
    ASSERT_TRUE(Rsp.Wait());
    EXPECT_EQ(Rsp.Result(), 0u);
    // The client was disposed from within its own handler, and later calls on it raise as after
    // any other Dispose.
    EXPECT_THROW(m_ClientP->GetNewCookie(), ObjectDisposedException);
}

TEST_F(MsgIFacade, ForwardedMessageResponsesHaveNoEventAndAreNotSupported)
{
    const CmiFwdMsgInfo Info{9, 2, {}};
    const QmTest::CTestRsp& Rsp =
        SendRequest(new CCmiPdu_ForwardMsg(Key57, Info, D, Tri_CurrentTime()));
    EXPECT_EQ(QmTest::GeneralAnswer(Rsp), CmiRc::TransactionNotSupported);
    // Read once the answer has come, when the request has been dealt with: the connection's own
    // event is the only one recorded.
    EXPECT_EQ(m_RaisedP->Lines(), std::vector<std::string>{"ConnectEvent"});
}

TEST_F(MsgIFacade, ADecodedPayloadTheMessagingPoolCannotHoldIsAnsweredMemAllocFail)
{
    bool Raised = false;
    m_ClientP->DecodedLongMsgEvent.Add(
        [&](MsgIClient&, const std::shared_ptr<DecodedLongMsgEventArgs>&) { Raised = true; });
    TQmfRef<CTriPdu> PduP = new CCmiPdu_DecodedLongMsg(Key57, D, Tri_CurrentTime());
    // A segment of 3 MiB (3u << 20 is 3145728 bytes). The failure to hold it must reach the server
    // as an answer, and the event must not be raised with a missing payload.
    PduP->Attach(new CQmfSegOda(3u << 20, nullptr), false);
    EXPECT_EQ(QmTest::GeneralAnswer(SendRequest(PduP)), QmfRc::MemAllocFail);
    EXPECT_FALSE(Raised);
}

TEST(MsgIEventArgs, RefuseAMissingResponderOrPayload)
{
    QmTest::ExpectArgumentError([] { LongMsgEventArgs Args(nullptr, MsgIMessageKey(1, 2), {}); },
                                false, "responder", "responder cannot be null.");
    QmTest::ExpectArgumentError(
        [] {
            // The responder here is a real object, though over no request, so its own check passes
            // and the null payload is what gets refused.
            DecodedLongMsgEventArgs Args(std::make_unique<MsgIRspTx_General>(nullptr),
                                         MsgIMessageKey(1, 2), nullptr);
        },
        false, "decodedPayload", "decodedPayload cannot be null.");
}

} // namespace
