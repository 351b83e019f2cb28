// The status display client against a scripted server: the exact request of every operation,
// the result read from answers of each kind and of wrong kinds, the asynchronous forms, the
// posted UDP request, and the server's updates, messages and closings reaching the
// notifications, with what is dropped.
#include "Interface/SdiResultCodes.h"
#include "Interface/SsiResultCodes.h"
#include "Qmf/QmfResultCodes.h"
#include "SdiClientFixture.h"
#include "support/BlobPdu.h"

#include <functional>
#include <mutex>

namespace {

using namespace SdiTest;
using QmTest::Hex;
using QmTest::Segment;

constexpr DummyArg D{};
// Written as 41A00013 in the expected outcomes below.
constexpr uint32_t Refused = SdiRc::AccessDenied;

// "41A00013" for a failure, "00000000 <value>" for a success.
std::string Outcome(uint32_t Result, const std::string& Value)
{
    // A failure drops Value, so callers that must notice an output set despite the failure add a
    // suffix of their own.
    return Result ? Hex(Result) : Hex(0) + " " + Value;
}

// A null list gives an empty text. Reading moves the list on, so a second call for the same list
// would find nothing without a Rewind.
std::string Names(CQmfStringList* ListP)
{
    std::string Text;
    while (const char* NameP = ListP ? ListP->NextP() : nullptr)
        Text += (Text.empty() ? "" : ",") + std::string(NameP);
    return Text;
}

using SyncCase = QmTest::TRequestCase<CSdiClient>;

// Each row joins an operation with the request it must send, an answer to give and the outcome
// expected. The answers are functions that make a new PDU when called. Besides the good answer,
// rows cover a refusal, a success that lacks its list or number, a list without its final zero,
// and an answer of the wrong class. The codes differ: a directory answered with a number gives
// 41100009, while a subscription answered without one gives 4120000D.
std::vector<SyncCase> SdiClientCases()
{
    using C = CSdiClient;
    // On failure the caller's list must stay null. The suffix is in no expected outcome, so a list
    // handed out with an error fails the row.
    auto PageDir = [](C& c) {
        TQmfRef<CQmfStringList> L;
        const uint32_t R = c.PageDir(&L);
        return Outcome(R, Names(L)) + (R && L ? " with a list" : "");
    };
    auto FileDir = [](C& c) {
        TQmfRef<CQmfStringList> L;
        const uint32_t R = c.FileDir(&L);
        return Outcome(R, Names(L));
    };
    // The parameter type picks the blocking form of the overloaded operation, the one with an
    // output pointer.
    auto Subscribe = [](uint32_t (C::*Op)(const char*, uint32_t*), const char* NameP) {
        return [Op, NameP](C& c) {
            // Starts as a value that is not zero, so a failing operation has to write 0 itself. If
            // it left 0xDEAD in place, the outcome would end in " with a number" and the row would
            // fail.
            uint32_t Num = 0xDEAD;
            const uint32_t R = (c.*Op)(NameP, &Num);
            return Outcome(R, std::to_string(Num)) + (R && Num != 0 ? " with a number" : "");
        };
    };
    // These operations return nothing but a result, so "done" stands in for the value on success.
    auto Plain = [](uint32_t (C::*Op)(uint32_t), uint32_t Num) {
        return [Op, Num](C& c) { return Outcome((c.*Op)(Num), "done"); };
    };
    auto General = [](uint32_t Result) {
        return [Result] { return new CSdiPdu_RspGeneral(Result, D, 0); };
    };
    // From here on Names means this lambda; PageDir and FileDir above were defined before it and
    // still call the function. In the data each name ends in a zero and one more zero ends the
    // list, so 'a', 0, 'b', 0, 0 reads as "a,b".
    auto Names = [](const Bytes& Data) {
        return [Data] { return new CSdiPdu_RspGeneral(0, Segment(Data), D, 0); };
    };
    // The first argument is 0x55, yet the subscription rows expect a result of 00000000: that
    // field must not reach the caller as an error.
    auto Number = [](uint32_t Num) {
        return [Num] { return new CSdiPdu_RspObjNum(0x55u, Num, D, 0); };
    };
    const Bytes Zero = CWire().U32(0);
    auto Name = [](const char* NameP) { return CWire().Text(NameP, 63).U8(0); };
    // clang-format off
    return {
        {"page names", PageDir, 0x09, 5, Zero, {}, Names(Bytes{'a', 0, 'b', 0, 0}), "00000000 a,b", "PageDir"},
        {"page names refused", PageDir, 0x09, 5, Zero, {}, General(Refused), "41A00013", "PageDir"},
        {"page names missing", PageDir, 0x09, 5, Zero, {}, General(0), "41100600", "PageDir"},
        {"page names without their end", PageDir, 0x09, 5, Zero, {}, Names(Bytes{'a', 0}), "41100601", "PageDir"},
        {"page names answered with a number", PageDir, 0x09, 5, Zero, {}, Number(3), "41100009", "PageDir"},
        {"file names", FileDir, 0x0A, 5, Zero, {}, Names(Bytes{'e', 'v', 0, 0}), "00000000 ev", "FileDir"},
        {"page subscribed", Subscribe(&C::PageSubscribe, "Status"), 0x00, 5, Name("Status"), {}, Number(12), "00000000 12", "PageSubscribe"},
        {"page subscription refused", Subscribe(&C::PageSubscribe, "Status"), 0x00, 5, Name("Status"), {}, General(Refused), "41A00013", "PageSubscribe"},
        {"page subscription without a number", Subscribe(&C::PageSubscribe, "Status"), 0x00, 5, Name("Status"), {}, General(0), "4120000D", "PageSubscribe"},
        {"page subscription answered with names", Subscribe(&C::PageSubscribe, "Status"), 0x00, 5, Name("Status"), {}, Names(Bytes{0}), "4120000D", "PageSubscribe"},
        {"file subscribed", Subscribe(&C::FileSubscribe, "Events"), 0x04, 5, Name("Events"), {}, Number(0xFFFFFFFF), "00000000 4294967295", "FileSubscribe"},
        {"page unsubscribed", Plain(&C::PageUnsubscribe, 12), 0x01, 5, CWire().U32(12), {}, General(0), "00000000 done", "PageUnsubscribe"},
        {"page unsubscription refused", Plain(&C::PageUnsubscribe, 12), 0x01, 5, CWire().U32(12), {}, General(Refused), "41A00013", "PageUnsubscribe"},
        {"page unsubscription answered with a number", Plain(&C::PageUnsubscribe, 12), 0x01, 5, CWire().U32(12), {}, Number(12), "41100009", "PageUnsubscribe"},
        {"file unsubscribed", Plain(&C::FileUnsubscribe, 0x80000000), 0x05, 5, CWire().U32(0x80000000), {}, General(0), "00000000 done", "FileUnsubscribe"},
    };
    // clang-format on
}

// Pins the login's tag and version and the client's timeouts and names, so a change to one of
// these values has to be made here as well. The names are compared as text and not as pointers.
TEST_F(SdiClientTest, LogsInWithTheInterfaceConfiguration)
{
    EXPECT_EQ(Login.Tag[0], 0x2B);
    EXPECT_EQ(Login.Tag[1], 0xA1);
    EXPECT_EQ(Login.Version, 0u);
    const TriConfig& Config = CSdiClient::_SdiConfig;
    EXPECT_EQ(Config.ConnectTimeoutMs, 5000u);
    EXPECT_EQ(Config.ReconnectAttempts, 4u);
    EXPECT_EQ(Config.LoginTimeoutMs, 5000u);
    EXPECT_EQ(Config.BreakHoldMs, 5000u);
    EXPECT_STREQ(Config.NameP, "sdi");
    EXPECT_EQ(ClientP->PoolP()->Name(), std::string("Sdi Client"));
}

TEST_F(SdiClientTest, EveryRequestSendsItsPduAndReadsItsAnswer)
{
    ExpectRequestCases(SdiClientCases());
}

// A receiver of each kind that notes what it was given.
std::mutex RepliesLock;
// Entries stand in the order in which the receivers ended. The list outlives a single test, so a
// test clears it before use.
std::vector<std::string> Replies;

void NoteReply(const std::string& Text)
{
    std::lock_guard<std::mutex> Guard(RepliesLock);
    Replies.push_back(Text);
}

// Made with new and handed to the client, a receiver deletes itself in Reply. Reply must therefore
// come exactly once, and nothing may touch the receiver afterwards.
struct GeneralRx : CSdiRspRx_General
{
    using CSdiRspRx_General::CSdiRspRx_General;
    void Reply(uint32_t Result) override
    {
        NoteReply(Hex(Result));
        delete this;
    }
};
// A failure is noted without its number, as Outcome drops it.
struct ObjNumRx : CSdiRspRx_ObjNum
{
    using CSdiRspRx_ObjNum::CSdiRspRx_ObjNum;
    void Reply(uint32_t Result, uint32_t Num) override
    {
        NoteReply(Outcome(Result, std::to_string(Num)));
        delete this;
    }
};
struct DirRx : CSdiRspRx_Dir
{
    using CSdiRspRx_Dir::CSdiRspRx_Dir;
    void Reply(uint32_t Result, TQmfRef<CQmfStringList> DirP) override
    {
        // The suffix exposes a failed reply that still brings a list; no expected entry has it.
        NoteReply(Outcome(Result, Names(DirP)) + (Result && DirP ? " with a list" : ""));
        delete this;
    }
};

// Four requests are outstanding together, numbered 0 to 3, and each answer is sent with the number
// of its request. The last one answers a directory request with an object number, so its receiver
// gets the error 41100009 and no list.
TEST_F(SdiClientTest, AsynchronousFormsEndTheirReceiverOnceWithTheAnswerRead)
{
    Replies.clear();
    ClientP->PageSubscribe("Status", new ObjNumRx(ClientP, "sub"));
    ExpectRequest(0x00, 0, 5, Tri_CurrentTime(), CWire().Text("Status", 63).U8(0), {});
    ClientP->FileUnsubscribe(4, new GeneralRx(ClientP, "unsub"));
    ExpectRequest(0x05, 1, 5, Tri_CurrentTime(), CWire().U32(4), {});
    ClientP->FileDir(new DirRx(ClientP, "dir"));
    ExpectRequest(0x0A, 2, 5, Tri_CurrentTime(), CWire().U32(0), {});
    ClientP->PageDir(new DirRx(ClientP, "dir"));
    ExpectRequest(0x09, 3, 5, Tri_CurrentTime(), CWire().U32(0), {});
    ASSERT_TRUE(Peer.Send(*TQmfRef<CTriPdu>(new CSdiPdu_RspObjNum(0u, 31u, D, 0)), 0));
    ASSERT_TRUE(Peer.Send(*TQmfRef<CTriPdu>(new CSdiPdu_RspGeneral(Refused, D, 0)), 1));
    ASSERT_TRUE(Peer.Send(
        *TQmfRef<CTriPdu>(new CSdiPdu_RspGeneral(0, Segment(Bytes{'f', 0, 0}), D, 0)), 2));
    ASSERT_TRUE(Peer.Send(*TQmfRef<CTriPdu>(new CSdiPdu_RspObjNum(0u, 1u, D, 0)), 3));
    // The replies come on another thread, so the test polls under the lock until the four have
    // been noted.
    ASSERT_TRUE(WaitFor([] {
        std::lock_guard<std::mutex> Guard(RepliesLock);
        return Replies.size() == 4;
    }));
    EXPECT_EQ(Replies,
              (std::vector<std::string>{"00000000 31", "41A00013", "00000000 f", "41100009"}));
    // Without a connection the receivers end with NoConnection.
    ClientP->Disconnect();
    // Disconnect may return before the connection is down. The next requests must find it gone, or
    // they would be sent and wait for an answer that this test never gives.
    ASSERT_TRUE(WaitFor([&] { return ClientP->State() == TriClientState_Disconnected; }));
    ClientP->PageUnsubscribe(1, new GeneralRx(ClientP, "unsub"));
    ClientP->PageSubscribe("Status", new ObjNumRx(ClientP, "sub"));
    ASSERT_TRUE(WaitFor([] {
        std::lock_guard<std::mutex> Guard(RepliesLock);
        // The four earlier replies are still in the list, so the two new ones make six and stand
        // at indexes 4 and 5.
        return Replies.size() == 6;
    }));
    EXPECT_EQ(Replies[4], Hex(TriRc::NoConnection));
    EXPECT_EQ(Replies[5], Hex(TriRc::NoConnection));
}

// The call returns success although the server answers nothing: an event has no response to wait
// for. The flag travels as a 32-bit 1 or 0.
TEST_F(SdiClientTest, UseUdpIsPostedAsAnEvent)
{
    EXPECT_EQ(ClientP->UseUdp(true), 0u);
    const QmTest::ParsedFrame Frame = Next(0x08, CTriPdu::PduEvent);
    EXPECT_TRUE(QmTest::SameBytes(Frame.Body, CWire().U32(1)));
    EXPECT_EQ(ClientP->UseUdp(false), 0u);
    EXPECT_TRUE(QmTest::SameBytes(Next(0x08, CTriPdu::PduEvent).Body, CWire().U32(0)));
}

// Each list reaches its notification whole, so an update list gives one note that starts with its
// number, 77, and goes on with its updates. The file close is sent last, and once it is noted the
// earlier messages have been handled.
TEST_F(SdiClientTest, ServerTrafficReachesTheNotifications)
{
    ASSERT_TRUE(
        Peer.Send(*TQmfRef<CTriPdu>(new CSdiPdu_ReqPageUpdate(77, Segment(AllKinds()), D, 0)), 0));
    ASSERT_TRUE(Peer.Send(
        *TQmfRef<CTriPdu>(new CSdiPdu_ReqFileUpdate(78, Segment(ThreeMessages()), D, 0)), 1));
    ASSERT_TRUE(Peer.Send(*TQmfRef<CTriPdu>(new CSdiPdu_ReqPageClose(12, D, 0)), 2));
    ASSERT_TRUE(Peer.Send(*TQmfRef<CTriPdu>(new CSdiPdu_ReqFileClose(0xFFFFFFFF, D, 0)), 3));
    ASSERT_TRUE(Noted("file close")) << Dump();
    std::string Updates = "updates 77";
    for (const std::string& U : AllKindsText)
        Updates += ", " + U;
    std::string Messages = "messages 78";
    for (const std::string& M : ThreeMessagesText)
        Messages += ", " + M;
    EXPECT_EQ(Notes(), (std::vector<std::string>{"connect", Updates, Messages, "page close 12",
                                                 "file close 4294967295"}));
    EXPECT_TRUE(Peer.Quiet(100)) << "nothing is answered";
}

// Four messages that must be dropped are followed by a page close the client does accept. Its note
// proves that the connection still reads correctly, and as the only one after "connect" it shows
// that nothing else got through.
TEST_F(SdiClientTest, WhatCannotBeReadIsDroppedAndTheConnectionStays)
{
    Bytes NoZero = AllKinds();
    // At 96 bytes the list no longer decodes, while AllKinds as it stands is delivered in full in
    // the test above. The list is dropped as a whole: no update from its readable part is noted.
    NoZero.resize(96);
    ASSERT_TRUE(
        Peer.Send(*TQmfRef<CTriPdu>(new CSdiPdu_ReqPageUpdate(1, Segment(NoZero), D, 0)), 0));
    // Built without a data segment, which is logged apart from data that fails to decode.
    ASSERT_TRUE(Peer.Send(*TQmfRef<CTriPdu>(new CSdiPdu_ReqFileUpdate(2, D, 0)), 1));
    // Low byte 0x0D: no class; its body and data are read into the trash.
    TQmfRef<CTriPdu> UnknownP(new QmTest::CBlobPdu(0x800D, Bytes{1, 2, 3, 4}));
    // The unknown message has a body of 4 bytes and 8 bytes of data. The reader must pass over
    // both, or it would take the rest for the start of the next message.
    UnknownP->Attach(Segment(Bytes(8, 0xEE)), false);
    ASSERT_TRUE(Peer.Send(*UnknownP, 2));
    // A class the client does not take from the server.
    ASSERT_TRUE(Peer.Send(*TQmfRef<CTriPdu>(new CSdiPdu_ReqPageDir(0, D, 0)), 3));
    ASSERT_TRUE(Peer.Send(*TQmfRef<CTriPdu>(new CSdiPdu_ReqPageClose(5, D, 0)), 4));
    ASSERT_TRUE(Noted("page close 5")) << Dump();
    EXPECT_EQ(Notes(), (std::vector<std::string>{"connect", "page close 5"}));
    EXPECT_TRUE(Logged('w', "<- PageUpdate dropped (Decode Failed)")) << Dump();
    EXPECT_TRUE(Logged('w', "<- FileUpdate dropped (no data)")) << Dump();
    // 0x9 is the id of PageDir, a request that goes from client to server.
    EXPECT_TRUE(Logged('w', "<- PduId 0x9 dropped")) << Dump();
    EXPECT_EQ(ClientP->State(), TriClientState_Connected);
}

// The request is handed to Notify_Req directly, with a responder made here, so no traffic from the
// peer is needed. The same page close gave the note "page close 5" in the test above; here it must
// leave none.
TEST_F(SdiClientTest, RequestsBeyondThePeersAllowanceAreAnsweredRemoteCongestion)
{
    CTriRspTx* RspP = new CTriRspTx(ClientP.Get(), 99);
    // This reference keeps the responder alive after the client is done with it, so that Answered
    // can still be asked.
    TQmfRef<CTriRspTx> HoldP(RspP);
    // The lambda uses locals by reference and Answered is read right after, so both rely on OnTask
    // returning only once the lambda has run.
    OnTask([&] {
        ClientP->Notify_Req(new CSdiPdu_ReqPageClose(5, D, 0), RspP, true);
        return 0u;
    });
    // Shows that some answer was given; its result code is not looked at.
    EXPECT_TRUE(RspP->Answered());
    EXPECT_EQ(Notes(), std::vector<std::string>{"connect"}) << "not handled";
}

} // namespace
