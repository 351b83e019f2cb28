// The library's client against the library's server on loopback: transactions both ways,
// congestion, time-outs, notifications, breaks with reconnection and resumption, the end of
// sessions, the serving side's own results, and key names and credential checks.
#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriPortService.h"
#include "ZerER/CTriReqWheel.h"
#include "ZerER/CTriRspWheel.h"
#include "ZerER/CTriServer.h"
#include "ZerER/TriStart.h"
#include "serverkit/CKitServer.h"
#include "support/KitFixture.h"
#include "support/ScriptedPeer.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace QmTest;

namespace {

// Tests call StartKit first, then Connected, then Session if they need the serving side: both
// helpers use m_Kit, and a session exists there after a client has logged in.
class ClientServer : public KitTest
{
protected:
    // Returns after the client has noted its login, so callers can post at once without meeting
    // NoConnection. The checks are EXPECT because gtest's ASSERT macros need a function returning
    // void; after a failure the caller still gets the client.
    TQmfRef<CTestClient> Connected(const TriConfig* ConfigP)
    {
        TQmfRef<CTestClient> ClientP(new CTestClient(ConfigP, TQmfRef<CQmfLogSink>(m_LogP.Get())));
        EXPECT_EQ(ClientP->ConnectTo(m_Kit->Port()), 0u);
        EXPECT_TRUE(ClientP->WaitNote(ClientNote::Connect));
        return ClientP;
    }

    // The serving side's end of the latest login. It polls because the client's Connect note does
    // not by itself prove that the kit has recorded its session; if the wait fails, the caller
    // gets null.
    TQmfRef<CKitSession> Session()
    {
        EXPECT_TRUE(WaitFor([&] { return m_Kit->LastSession() != nullptr; }));
        return m_Kit->LastSession();
    }
};

TEST_F(ClientServer, SynchronousAndAsynchronousRequestsGetTheirResponses)
{
    const TriConfig* ConfigP = TestConfig();
    StartKit(ConfigP);
    auto ClientP = Connected(ConfigP);
    // Starts as a failure value, so the check for 0 passes only if XactReq wrote the result.
    uint32_t Result = 1;
    TQmfRef<CTriPdu> RspP = ClientP->XactReq(MakeReq(5, 6, Now() + 1000), &Result, "Echo");
    ASSERT_EQ(Result, 0u);
    ASSERT_TRUE(RspP);
    EXPECT_EQ(RspP->PduID(), TestRsp);
    EXPECT_EQ(Value1(RspP), 5u);
    EXPECT_TRUE(m_LogP->Has("<- Rsp(0) Echo (Success)"));

    auto AsyncP = std::make_unique<CTestRsp>(ClientP.Get(), "Async");
    ASSERT_EQ(ClientP->PostReq(MakeOdaReq(8, {1, 2, 3}), AsyncP.get()), 0u);
    ASSERT_TRUE(AsyncP->Wait());
    EXPECT_EQ(OdaBytes(AsyncP->Response()), (std::vector<uint8_t>{1, 2, 3}));
    // The synchronous request leaves nothing behind, but AsyncP counts as pending even after its
    // answer, for as long as the receiver object lives.
    EXPECT_EQ(ClientP->PendingCount(), 1u) << "the receiver that still exists";
}

TEST_F(ClientServer, RequestsAndEventsShareOneSerialSequence)
{
    const TriConfig* ConfigP = TestConfig();
    StartKit(ConfigP);
    std::mutex Mutex;
    std::vector<std::pair<uint32_t, uint32_t>> Seen; // (PduID, SerN)
    // Noted before the answer is sent, so once XactReq returns, the entry for its request is in
    // the list. The mutex is needed because the handler does not run on the test's thread.
    m_Kit->OnRequest([&](CKitSession&, TQmfRef<CTriPdu> PduP, TQmfRef<CTriRspTx> RspP, bool) {
        {
            std::lock_guard<std::mutex> Lock(Mutex);
            Seen.emplace_back(PduP->PduID(), PduP->SerN());
        }
        if (RspP) RspP->Respond(MakeRsp(0, 0));
    });
    auto ClientP = Connected(ConfigP);
    uint32_t Result;
    ClientP->XactReq(MakeReq(0, 0), &Result, "A");
    // Nothing waits for the event itself. Request B follows it on the same connection, so B's
    // answer shows that the event was handled too. The event takes serial number 1, which leaves 2
    // for B.
    ClientP->PostReq(MakeEvt(0, 0), nullptr);
    ClientP->XactReq(MakeReq(0, 0), &Result, "B");
    std::lock_guard<std::mutex> Lock(Mutex);
    EXPECT_EQ(Seen, (std::vector<std::pair<uint32_t, uint32_t>>{
                        {TestReq, 0}, {TestEvt, 1}, {TestReq, 2}}));
}

TEST_F(ClientServer, SerialNumbersWrapAfter0x7FFFFFFF)
{
    const TriConfig* ConfigP = TestConfig();
    StartKit(ConfigP);
    std::vector<uint32_t> Seen;
    std::mutex Mutex;
    m_Kit->OnRequest([&](CKitSession&, TQmfRef<CTriPdu> PduP, TQmfRef<CTriRspTx> RspP, bool) {
        std::lock_guard<std::mutex> Lock(Mutex);
        Seen.push_back(PduP->SerN());
        RspP->Respond(MakeRsp(0, 0));
    });
    auto ClientP = Connected(ConfigP);
    // The counter is set through the transport's task, which works with the wheel, and OnTask
    // hands back the lambda's value, so the new number is in place before the next request is
    // posted.
    OnTask([&] {
        ClientP->RspWheelP()->NextSerN(0x7FFFFFFF);
        return 0u;
    });
    uint32_t Result = 1;
    ClientP->XactReq(MakeReq(0, 0), &Result, "Last");
    EXPECT_EQ(Result, 0u);
    ClientP->XactReq(MakeReq(0, 0), &Result, "First");
    EXPECT_EQ(Result, 0u);
    std::lock_guard<std::mutex> Lock(Mutex);
    // The last 31-bit number is still used, and the one after it is 0, not 0x80000000.
    EXPECT_EQ(Seen, (std::vector<uint32_t>{0x7FFFFFFF, 0}));
}

TEST_F(ClientServer, ElevenRequestsMayBeOutstandingAndTheTwelfthIsRefused)
{
    // The last argument, 10, is the one under test: a request is still accepted while ten are
    // outstanding and refused when eleven are. Nothing is answered at first, so the number
    // outstanding cannot fall during the loop.
    const TriConfig* ConfigP = TestConfig(2000, 2000, 4, 5000, 10);
    StartKit(ConfigP);
    HoldAnswers();
    auto ClientP = Connected(ConfigP);
    std::vector<std::unique_ptr<CTestRsp>> Rsps;
    for (int i = 0; i < 12; ++i) {
        Rsps.push_back(std::make_unique<CTestRsp>(ClientP.Get()));
        ClientP->PostReq(MakeReq(uint32_t(i), 0), Rsps.back().get());
    }
    // The refused request ends without any word from the server, so it is the one that can be
    // waited for while the answers are held back.
    ASSERT_TRUE(Rsps[11]->Wait());
    EXPECT_EQ(Rsps[11]->Result(), TriRc::LocalCongestion);
    const auto Answers = Held(11);
    ASSERT_EQ(Answers.size(), 11u);
    for (int i = 0; i < 11; ++i)
        EXPECT_FALSE(Rsps[size_t(i)]->Done()) << i;
    // A refused request was given no serial number, so the log has "--" where an answered first
    // request shows 0.
    EXPECT_TRUE(m_LogP->Has("<- Rsp(--) Test (Result=41100700)"));
    // Releasing the held answers shows that the refusal did not disturb the eleven requests
    // accepted before it.
    for (auto& RspP : Answers)
        RspP->Respond(MakeRsp(1, 1));
    for (int i = 0; i < 11; ++i) {
        ASSERT_TRUE(Rsps[size_t(i)]->Wait());
        EXPECT_EQ(Rsps[size_t(i)]->Result(), 0u);
    }
}

// Ticks come only when the test moves the clock.
class ClientServerByHand : public ClientServer
{
protected:
    // gtest runs the fixture's constructor before SetUp, so the flag is already set when the
    // fixture starts up.
    ClientServerByHand() { m_ManualClock = true; }
};

TEST_F(ClientServerByHand, ATimeOutEndsBetweenNAndNPlusOneTicksAndALateAnswerIsDropped)
{
    const TriConfig* ConfigP = TestConfig();
    StartKit(ConfigP);
    HoldAnswers();
    auto ClientP = Connected(ConfigP);
    auto RspP = std::make_unique<CTestRsp>(ClientP.Get(), "Slow");
    // Now() is the number of the next tick: the deadline's tick is the eleventh to come.
    ClientP->PostReq(MakeReq(1, 1, Now() + 10), RspP.get());
    // The clock must not move before the request has reached the server; otherwise there might be
    // no held answer to send late.
    const auto Answers = Held(1);
    ASSERT_EQ(Answers.size(), 1u);
    // With Now() at 100, say, the deadline is 110 and the next tick is number 100. Ten ticks
    // handle 100 to 109 and leave the request open; the eleventh is 110 and ends it.
    AdvanceTicks(10);
    EXPECT_FALSE(RspP->Done());
    AdvanceTicks(1);
    // Done without a wait: the time-out has to be complete when AdvanceTicks returns.
    ASSERT_TRUE(RspP->Done());
    EXPECT_EQ(RspP->Result(), TriRc::Timeout);
    EXPECT_TRUE(m_LogP->Has("<- Rsp(0) Slow (Timeout)"));
    // The answer comes for a request that has already ended. The exchange that follows on the same
    // connection gives the client the chance to meet it, and the later checks show one ending and
    // a connection still up.
    Answers[0]->Respond(MakeRsp(2, 2));
    // Replaces the handler that holds answers back; with it still in place, the next synchronous
    // request would get no answer.
    AnswerWithEcho(*m_Kit);
    uint32_t Result = 1;
    ClientP->XactReq(MakeReq(3, 3), &Result, "After");
    EXPECT_EQ(Result, 0u);
    EXPECT_EQ(RspP->Endings(), 1u);
    EXPECT_EQ(ClientP->State(), TriClientState_Connected);
}

TEST_F(ClientServer, RequestsAndEventsFromTheServerReachTheClient)
{
    const TriConfig* ConfigP = TestConfig();
    StartKit(ConfigP);
    auto ClientP = Connected(ConfigP);
    // Three outcomes are told apart by the message: an event has no RspP and is kept as it is, a
    // request with first value 1 is answered here, and another request has its RspP cleared so
    // that the default answer goes out.
    ClientP->OnInbound([](Inbound& In) {
        if (!In.RspP) return;
        if (Value1(In.PduP) == 1)
            In.RspP->Respond(MakeRsp(100, Value2(In.PduP)));
        else
            In.RspP = static_cast<CTriRspTx*>(nullptr); // left to the default answer
    });
    ClientP->DefaultAnswer([](CTriPdu&) { return MakeRsp(0xDEAD, 0); });
    TQmfRef<CKitSession> SessionP = Session();
    // The same receiver class serves both directions: built on a kit session, it takes the
    // client's answers to the server's requests.
    auto Answered = std::make_unique<CTestRsp>(SessionP.Get());
    auto Defaulted = std::make_unique<CTestRsp>(SessionP.Get());
    ASSERT_EQ(SessionP->PostReq(MakeReq(1, 7, Now() + 1000), Answered.get()), 0u);
    ASSERT_EQ(SessionP->PostReq(MakeReq(2, 8, Now() + 1000), Defaulted.get()), 0u);
    ASSERT_EQ(SessionP->PostReq(MakeEvt(3, 9), nullptr), 0u);
    ASSERT_TRUE(Answered->Wait());
    ASSERT_TRUE(Defaulted->Wait());
    EXPECT_EQ(Value1(Answered->Response()), 100u);
    EXPECT_EQ(Value2(Answered->Response()), 7u);
    EXPECT_EQ(Value1(Defaulted->Response()), 0xDEADu);
    Inbound First, Event;
    // Inbound messages come out in the order of arrival. The second request was settled by the
    // default answer and not queued, so the event comes directly after the first request.
    ASSERT_TRUE(ClientP->NextInbound(&First));
    EXPECT_EQ(Value1(First.PduP), 1u) << "the answered request; the defaulted one is not kept";
    ASSERT_TRUE(ClientP->NextInbound(&Event));
    EXPECT_EQ(Event.PduP->PduID(), TestEvt);
    EXPECT_FALSE(Event.RspP);
    EXPECT_EQ(Value2(Event.PduP), 9u);
}

TEST_F(ClientServer, ASynchronousRequestFromTheTransportThreadIsRefusedWithDeadlock)
{
    const TriConfig* ConfigP = TestConfig();
    StartKit(ConfigP);
    auto ClientP = Connected(ConfigP);
    std::atomic<uint32_t> Inner{0};
    std::atomic<bool> GotNull{false};
    // This handler runs on the transport thread. XactReq would block that thread while waiting for
    // an answer that the same thread has to deliver, so it must refuse instead of waiting.
    ClientP->OnInbound([&](Inbound&) {
        uint32_t Result = 0;
        TQmfRef<CTriPdu> RspP = ClientP->XactReq(MakeReq(1, 1), &Result, "Inner");
        GotNull = !RspP;
        // Stored last, because the test waits for Inner to become non-zero: once it has, GotNull
        // is final as well.
        Inner = Result;
    });
    Session()->PostReq(MakeEvt(1, 1), nullptr);
    ASSERT_TRUE(WaitFor([&] { return Inner != 0; }));
    EXPECT_EQ(Inner, TriRc::Deadlock);
    EXPECT_TRUE(GotNull);
    // The next serial number is still 0, so the refused call did not use one up. The counter is
    // read on the task that owns it.
    EXPECT_EQ(OnTask([&] { return ClientP->RspWheelP()->NextSerN(); }), 0u) << "nothing was sent";
}

TEST_F(ClientServer, ABreakWithAttemptsLeftReconnectsAndResumesPendingRequests)
{
    const TriConfig* ConfigP = TestConfig();
    StartKit(ConfigP);
    HoldAnswers();
    auto ClientP = Connected(ConfigP);
    TQmfRef<CKitSession> SessionP = Session();
    auto Across = std::make_unique<CTestRsp>(ClientP.Get(), "Across");
    auto Cut = std::make_unique<CTestRsp>(ClientP.Get(), "Cut");
    ClientP->PostReq(MakeReq(1, 0, Now() + 1000), Across.get());
    ClientP->PostReq(MakeReq(2, 0, Now() + 1000), Cut.get());
    // Both requests must be at the server before the cut, so that what is lost is an answer and
    // not a request.
    const auto Answers = Held(2);
    ASSERT_EQ(Answers.size(), 2u);
    // The answer to the second is cut in the middle of its frame, and with it the connection.
    m_Kit->OnTask([&] {
        // The cut is armed and the answer sent in one call on the kit's task, so no other work of
        // that task can come between them and use up the cut on a different frame.
        SessionP->CutNextFrame(20);
        Answers[1]->Respond(MakeRsp(20, 0));
    });
    ASSERT_TRUE(ClientP->WaitNote(ClientNote::Break));
    // The lambda after << is evaluated only if the wait fails, and then adds the whole log to the
    // message.
    ASSERT_TRUE(ClientP->WaitNote(ClientNote::Reconnect, nullptr, 1, 3s)) << [&] {
        std::string All;
        for (auto& L : m_LogP->Lines())
            All += L + "\n";
        return All;
    }();
    // The same identifier on both sides shows that the old session was resumed and not replaced by
    // a new login.
    EXPECT_EQ(ClientP->SessionID(), SessionP->SessionID());
    // The lost answer came again with the resumption; the other is answered after it.
    ASSERT_TRUE(Cut->Wait());
    EXPECT_EQ(Cut->Result(), 0u);
    EXPECT_EQ(Value1(Cut->Response()), 20u);
    // Resumption brings back what was lost but must not end a request that the server has yet to
    // answer. This one ends after the Respond below, on the new connection.
    EXPECT_FALSE(Across->Done());
    Answers[0]->Respond(MakeRsp(10, 0));
    ASSERT_TRUE(Across->Wait());
    EXPECT_EQ(Value1(Across->Response()), 10u);
    EXPECT_EQ(Across->Endings(), 1u);
    EXPECT_EQ(Cut->Endings(), 1u);
    const std::vector<KitEvent> Events = m_Kit->Events();
    EXPECT_EQ(Events, (std::vector<KitEvent>{KitEvent::Break, KitEvent::Reconnect}));
    EXPECT_TRUE(m_LogP->Has("'ops' Break"));
    EXPECT_TRUE(m_LogP->Has("'ops' Reconnect"));
}

TEST_F(ClientServer, RequestsLostInACutAreSentAgainOnResumption)
{
    const TriConfig* ConfigP = TestConfig();
    StartKit(ConfigP);
    auto ClientP = Connected(ConfigP);
    TQmfRef<CKitSession> SessionP = Session();
    // The server cuts the connection before it has read anything of the client's requests.
    std::atomic<int> Seen{0};
    m_Kit->OnRequest([&](CKitSession&, TQmfRef<CTriPdu> PduP, TQmfRef<CTriRspTx> RspP, bool) {
        ++Seen;
        if (RspP) RspP->Respond(MakeRsp(Value1(PduP), 0));
    });
    // The client learns of the cut at some moment during the posting loop below, so how many of
    // the five requests fall before the break differs from run to run.
    m_Kit->OnTask([&] { SessionP->CutNow(); });
    std::vector<std::unique_ptr<CTestRsp>> Rsps;
    for (uint32_t i = 0; i < 5; ++i) {
        Rsps.push_back(std::make_unique<CTestRsp>(ClientP.Get()));
        ClientP->PostReq(MakeReq(i, 0, Now() + 1000), Rsps.back().get());
    }
    for (uint32_t i = 0; i < 5; ++i) {
        ASSERT_TRUE(Rsps[i]->Wait());
        const uint32_t Result = Rsps[i]->Result();
        // Posted during the break: refused at once; posted before it: answered once.
        EXPECT_TRUE(Result == 0 || Result == TriRc::NoConnection) << Result;
        if (Result == 0) {
            // An answer must reach its own receiver even after requests were sent again: the
            // handler echoes the first value, which is the loop index here.
            EXPECT_EQ(Value1(Rsps[i]->Response()), i);
        }
        // Holds for both outcomes: a request that is sent again must not end its receiver a second
        // time.
        EXPECT_EQ(Rsps[i]->Endings(), 1u);
    }
    // Without this wait the next request could still fall into the break and end with
    // NoConnection.
    ASSERT_TRUE(ClientP->WaitNote(ClientNote::Reconnect));
    uint32_t Result = 1;
    ClientP->XactReq(MakeReq(9, 0), &Result, "After");
    EXPECT_EQ(Result, 0u);
}

TEST_F(ClientServer, FailedReconnectsEndTheSessionAndItsPendingRequests)
{
    const TriConfig* ConfigP = TestConfig(300, 300, 4, 5000);
    StartKit(ConfigP);
    // The handler never responds, so the request is still open when the connection goes.
    m_Kit->OnRequest([](CKitSession&, TQmfRef<CTriPdu>, TQmfRef<CTriRspTx>, bool) {});
    auto ClientP = Connected(ConfigP);
    auto RspP = std::make_unique<CTestRsp>(ClientP.Get());
    ClientP->PostReq(MakeReq(1, 1), RspP.get());
    // Stop must come after the request has arrived; the test is about a request that is pending
    // when the break happens.
    ASSERT_TRUE(WaitFor([&] { return m_Kit->Requests() == 1; }));
    // The port goes away: every reconnect attempt is refused.
    m_Kit->Stop();
    uint32_t Code = 0;
    ASSERT_TRUE(ClientP->WaitNote(ClientNote::Disconnect, &Code));
    EXPECT_EQ(Code, TriRc::TransportFailure);
    // The failed attempts belong to one break: they cause no further Break notes, and the
    // Disconnect note comes once they are used up.
    EXPECT_EQ(ClientP->NoteCount(ClientNote::Break), 1u);
    EXPECT_EQ(ClientP->NoteCount(ClientNote::Reconnect), 0u);
    EXPECT_EQ(ClientP->State(), TriClientState_Disconnected);
    ASSERT_TRUE(RspP->Wait());
    EXPECT_EQ(RspP->Result(), TriRc::SessionEnded);
    // Matches the 4 passed to TestConfig: four refused attempts, then the session ends.
    EXPECT_EQ(m_LogP->Occurrences("Connect failed:"), 4u);
}

TEST_F(ClientServer, ASessionTheServerDidNotHoldCannotBeResumed)
{
    // The client would resume, the server holds nothing.
    const TriConfig* ClientConfigP = TestConfig(2000, 2000, 2, 5000);
    // Differs from the client's configuration in the last argument alone, 0 in place of 5000,
    // which makes the server keep nothing after a break.
    const TriConfig* ServerConfigP = TestConfig(2000, 2000, 2, 0);
    StartKit(ServerConfigP);
    auto ClientP = Connected(ClientConfigP);
    m_Kit->OnTask([&] { Session()->CutNow(); });
    uint32_t Code = 0;
    ASSERT_TRUE(ClientP->WaitNote(ClientNote::Disconnect, &Code));
    // The client does get through to the server again, but the resumption is refused. That gives
    // SessionGone, where a port that cannot be reached gives TransportFailure.
    EXPECT_EQ(Code, TriRc::SessionGone);
    EXPECT_TRUE(m_LogP->Has("<- EnvR (41100200)"));
}

TEST_F(ClientServer, ADisconnectEndsTheSessionOnBothSides)
{
    const TriConfig* ConfigP = TestConfig();
    StartKit(ConfigP);
    m_Kit->OnRequest([](CKitSession&, TQmfRef<CTriPdu>, TQmfRef<CTriRspTx>, bool) {});
    auto ClientP = Connected(ConfigP);
    TQmfRef<CKitSession> SessionP = Session();
    uint32_t Result = 0;
    // XactReq blocks until its request ends, so it needs a thread of its own while the test's
    // thread disconnects.
    std::thread Caller([&] { ClientP->XactReq(MakeReq(1, 1), &Result, "Pending"); });
    // If Disconnect came before the request was sent, XactReq would be refused with NoConnection
    // instead of ending with the session.
    ASSERT_TRUE(WaitFor([&] { return m_Kit->Requests() == 1; }));
    ASSERT_EQ(ClientP->Disconnect(), 0u);
    // Result is a plain variable written by the other thread, so it may be read only after the
    // join.
    Caller.join();
    EXPECT_EQ(Result, TriRc::SessionEnded);
    // Starts non-zero so that the 0 of a requested disconnect is seen to be written by WaitNote.
    uint32_t Code = 1;
    ASSERT_TRUE(ClientP->WaitNote(ClientNote::Disconnect, &Code));
    EXPECT_EQ(Code, 0u);
    EXPECT_TRUE(m_LogP->Has("'ops' Disconnect (00000000)"));
    // The server holds the session for its client to come back, as after any break.
    ASSERT_TRUE(WaitFor([&] { return SessionP->ServerState() == TriServerState_Broken; }));
    // After a requested disconnect the client does not reconnect by itself or keep the request for
    // later; it refuses at once.
    ClientP->XactReq(MakeReq(1, 1), &Result, "Late");
    EXPECT_EQ(Result, TriRc::NoConnection);
}

TEST_F(ClientServer, ARequestPostedAfterTheTaskStoppedEndsWithStopped)
{
    const TriConfig* ConfigP = TestConfig();
    StartKit(ConfigP);
    m_Kit->OnRequest([](CKitSession&, TQmfRef<CTriPdu>, TQmfRef<CTriRspTx>, bool) {});
    auto ClientP = Connected(ConfigP);
    uint32_t Pending = 0;
    std::thread Caller([&] { ClientP->XactReq(MakeReq(1, 1), &Pending, "Pending"); });
    ASSERT_TRUE(WaitFor([&] { return m_Kit->Requests() == 1; }));
    // The server stays up: the session must end because the task stops, not because the
    // server went away first.
    ASSERT_EQ(Tri_Stop(), 0u);
    Caller.join();
    // The session ended as the task stopped.
    EXPECT_EQ(Pending, TriRc::SessionEnded);
    // Two codes describe the same stop: the pending request says that its session ended, while the
    // client's note gives the cause, Stopped.
    uint32_t Code = 0;
    EXPECT_TRUE(ClientP->WaitNote(ClientNote::Disconnect, &Code));
    EXPECT_EQ(Code, TriRc::Stopped);
    uint32_t Result = 0;
    EXPECT_FALSE(ClientP->XactReq(MakeReq(1, 1), &Result, "AfterStop"));
    EXPECT_EQ(Result, TriRc::Stopped);
    auto RspP = std::make_unique<CTestRsp>(ClientP.Get());
    // The code arrives twice, as the return value and in the receiver, and the receiver has
    // already ended when PostReq returns, so no wait is needed.
    EXPECT_EQ(ClientP->PostReq(MakeReq(1, 1), RspP.get()), TriRc::Stopped);
    EXPECT_EQ(RspP->Result(), TriRc::Stopped);
    EXPECT_EQ(ClientP->Connect(), TriRc::Stopped);
}

// With the clock held still nothing ends by a time-out: each request and connect still open when
// the task stops ends because it stops, with its own code.
TEST_F(ClientServerByHand, AStopEndsWhatIsPendingWithItsCode)
{
    const TriConfig* ConfigP = TestConfig();
    StartKit(ConfigP);
    HoldAnswers();
    auto InSession = Connected(ConfigP);
    auto AsyncP = std::make_unique<CTestRsp>(InSession.Get(), "Async");
    ASSERT_EQ(InSession->PostReq(MakeReq(1, 1), AsyncP.get()), 0u);
    uint32_t SyncResult = 0;
    std::thread Caller([&] { InSession->XactReq(MakeReq(2, 2), &SyncResult, "Sync"); });
    // Waits until both the posted and the synchronous request are at the server, so that both are
    // truly pending when the task stops.
    ASSERT_EQ(Held(2).size(), 2u);

    // Connected to a server that never answers the login.
    CRawListener Mute;
    TQmfRef<CTestClient> Connecting(new CTestClient(ConfigP, TQmfRef<CQmfLogSink>(m_LogP.Get())));
    // A return of 0 means that the attempt has begun, not that the login succeeded; its outcome
    // comes later as a note.
    ASSERT_EQ(Connecting->ConnectTo(Mute.Port()), 0u);
    CRawPeer MutePeer = Mute.Accept();
    // Once these bytes are read the client has sent its login and is waiting for the reply, which
    // is the state the stop has to meet.
    ASSERT_EQ(MutePeer.Read(44).size(), 44u);

    // In a break, its reconnect refused and waiting for its tick, with a request kept.
    CRawListener Going;
    TQmfRef<CTestClient> Broken(new CTestClient(ConfigP, TQmfRef<CQmfLogSink>(m_LogP.Get())));
    ASSERT_EQ(Broken->ConnectTo(Going.Port()), 0u);
    CRawPeer GoingPeer = Going.Accept();
    ASSERT_EQ(GoingPeer.Read(44).size(), 44u);
    // The test plays the server here and accepts the login by hand, so that it controls both the
    // listener and the connection.
    GoingPeer.Send(EnvABytes(TestTag0, TestTag1, 3, 9, 5, CTriPdu::NoSerN, CTriPdu::NoSerN));
    ASSERT_TRUE(Broken->WaitNote(ClientNote::Connect));
    auto KeptP = std::make_unique<CTestRsp>(Broken.Get(), "Kept");
    ASSERT_EQ(Broken->PostReq(MakeReq(3, 3), KeptP.get()), 0u);
    // Reading the request off the socket makes sure it was sent before the connection closes, so
    // it is kept for a resumption.
    ASSERT_EQ(GoingPeer.Read(32).size(), 32u);
    // The listener closes first. If the connection went first, the client's immediate reconnect
    // could still find the port open and be accepted by the system, and the client would not be
    // left waiting for a retry.
    Going.Close();
    GoingPeer.Close();
    ASSERT_TRUE(Broken->WaitNote(ClientNote::Break));

    ASSERT_EQ(Tri_Stop(), 0u);
    Caller.join();
    EXPECT_EQ(SyncResult, TriRc::SessionEnded);
    // One row for each state a client can be in at the stop. PendingP is null for the client still
    // logging in, which has no request to check.
    struct Outcome
    {
        const char* Who;
        CTestClient& Client;
        ClientNote::Kind Note;
        CTestRsp* PendingP;
    };
    for (const Outcome& O :
         {Outcome{"in session", *InSession, ClientNote::Disconnect, AsyncP.get()},
          Outcome{"connecting", *Connecting, ClientNote::ConnectFail, nullptr},
          Outcome{"broken", *Broken, ClientNote::Disconnect, KeptP.get()}}) {
        uint32_t Code = 0;
        ASSERT_TRUE(O.Client.WaitNote(O.Note, &Code)) << O.Who;
        EXPECT_EQ(Code, TriRc::Stopped) << O.Who;
        if (!O.PendingP) continue;
        // Checked without waiting: after Tri_Stop has returned and the note has been seen, a
        // receiver that is still open would be an error.
        ASSERT_TRUE(O.PendingP->Done()) << O.Who;
        EXPECT_EQ(O.PendingP->Result(), TriRc::SessionEnded) << O.Who;
    }
}

TEST_F(ClientServer, ServingResults)
{
    const TriConfig* ConfigP = TestConfig();
    StartKit(ConfigP);
    CTriService* ServiceP = m_Kit->ServiceP();
    // Built on the configuration the kit already serves, so its tag collides with the first
    // protocol although the server object is a different one.
    CKitServer Other(TestKitProtocol(ConfigP));
    EXPECT_EQ(ServiceP->ServeProtocol(&Other, ConfigP), TriRc::ProtocolBusy);
    EXPECT_TRUE(m_LogP->Has("Protocol Service 5a.17 (tst) attempted on busy protocol"));
    const uint8_t Unknown[2] = {1, 2};
    EXPECT_EQ(ServiceP->Revoke(Unknown, false), TriRc::ProtocolNotFound);
    TQmfRef<CTriService> SecondP;
    EXPECT_EQ(Tri_ServePort(m_Kit->Port(), TriServer_Tcp, &SecondP, nullptr, {}, {}),
              TriRc::PortBusy);
    const TriConfig* OtherConfigP = TestConfig();
    // The tag's second byte is all that changes, from 0x17 to 0x18. That is enough to make it
    // another protocol, which the same port serves beside the first.
    TriConfig Copy = *OtherConfigP;
    Copy.Tag[1] = 0x18;
    // Static, so the configuration handed to the service outlives the test body and the fixture's
    // teardown. It is initialised once per process, from the first Copy.
    static TriConfig Second = Copy;
    EXPECT_EQ(ServiceP->ServeProtocol(&Other, &Second), 0u);
    // Revoke with a tag withdraws that one protocol; the overload without a tag, used below, ends
    // the service of the whole port. The two log lines tell them apart.
    EXPECT_EQ(ServiceP->Revoke(Second.Tag, true), 0u);
    EXPECT_TRUE(m_LogP->Has("Cease protocol service 5a.18"));
    EXPECT_EQ(ServiceP->Revoke(true), 0u);
    EXPECT_TRUE(m_LogP->Has("Cease port service"));
}

TEST_F(ClientServer, KeyNamesFollowHostAndAccount)
{
    const TriConfig* ConfigP = TestConfig();
    StartKit(ConfigP);
    struct Case
    {
        const char* Id;
        const char* Host;
        const char* Key;
    };
    // The host shows only together with an account: "alpha" alone leaves empty quotes and no host.
    // Every name ends in a blank, which the exact comparison covers.
    for (const Case& C :
         {Case{"", "", "(tst) "}, Case{"ops", "", "(tst) 'ops' "}, Case{"", "alpha", "(tst) '' "},
          Case{"ops", "alpha", "(tst alpha) 'ops' "}}) {
        // The session is built directly, without a connection, because the name depends on the
        // constructor's arguments alone.
        TQmfRef<CKitSession> SessionP(new CKitSession(m_Kit.get(), C.Id, "pw", C.Host, 9, ConfigP));
        EXPECT_STREQ(SessionP->KeyNameP(), C.Key);
    }
}

TEST_F(ClientServer, ValidationTakesTheAccountInAnyCaseAndThePasswordExactly)
{
    const TriConfig* ConfigP = TestConfig();
    StartKit(ConfigP);
    TQmfRef<CKitSession> SessionP(new CKitSession(m_Kit.get(), "Ops", "Secret", "h", 9, ConfigP));
    SessionP->RequiredType(TriTransport_Ssl);
    struct Case
    {
        const char* Id;
        const char* Pw;
        TriTransportType Type;
        uint32_t Code;
    };
    // "OPS" passes for the stored "Ops", while "secret" fails for "Secret". A wrong account and a
    // wrong password give the same code. With Ssl required, Mem is accepted as well, but Tcp is
    // refused even with correct credentials.
    for (const Case& C :
         {Case{"ops", "Secret", TriTransport_Ssl, 0}, Case{"OPS", "Secret", TriTransport_Mem, 0},
          Case{"ops", "secret", TriTransport_Ssl, TriRc::BadAccount},
          Case{"opx", "Secret", TriTransport_Ssl, TriRc::BadAccount},
          Case{"ops", "Secret", TriTransport_Tcp, TriRc::TransportMismatch}})
        EXPECT_EQ(SessionP->_Validate(C.Id, C.Pw, C.Type), C.Code) << C.Id << " " << C.Pw;
}

} // namespace
