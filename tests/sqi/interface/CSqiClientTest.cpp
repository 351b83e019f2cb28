// The queue statistics client against a scripted server: the exact request of every operation,
// hour keys, the result read from answers of each kind and of wrong kinds, the asynchronous
// forms, and the answer to the server's requests.
#include "Interface/SqiResultCodes.h"
#include "Qmf/QmfResultCodes.h"
#include "SqiClientFixture.h"
#include "SqiTestData.h"
#include "support/BlobPdu.h"
#include "support/PduTestData.h"

#include <functional>
#include <mutex>

namespace {

using namespace SqiTest;
using QmTest::Hex;
using QmTest::Segment;

constexpr DummyArg D{};
constexpr uint32_t Refused = SqiRc::AccessDenied;

// Value is dropped when Result is a failure, so the text is then the code alone: "41900013" for a
// refusal, but "00000000 open" for a success.
std::string Outcome(uint32_t Result, const std::string& Value)
{
    return Result ? Hex(Result) : Hex(0) + " " + Value;
}

// Accepts a null set, because callers build this text before Outcome decides whether to use it.
std::string Pages(CSqiPageSet* SetP)
{
    if (!SetP) return "no set";
    std::string Text = std::to_string(SetP->PageCount()) + " pages";
    for (uint32_t p = 0; p < SetP->PageCount(); ++p)
        Text += " " + Hex(SetP->RegisterP(p)[0]);
    return Text;
}

using SyncCase = QmTest::TRequestCase<CSqiClient>;

// Each row names the operation, the request it must send with its id and body, the answer the
// server gives, and the text the call must produce. The lambdas below build the calls and the
// answers, so that a row stays one line.
std::vector<SyncCase> SqiClientCases()
{
    using C = CSqiClient;
    // Takes either hour operation as a member pointer, since both have the same signature and the
    // same way of reporting.
    auto Hour = [](uint32_t (C::*Op)(uint32_t*, uint32_t*)) {
        return [Op](C& c) {
            // Starting from 9 shows that a failed call resets both outputs: the refused rows
            // expect week 0 and hour 0, not 9.
            uint32_t Week = 9, Hour = 9;
            const uint32_t R = (c.*Op)(&Week, &Hour);
            // Outcome adds its space only on success, which is why the expected texts read
            // "00000000 week 1 hour 2" but "41900013week 0 hour 0". Keys split by 168: 0xFFFFFFFF
            // is 25565281 x 168 + 87.
            return Outcome(R, "") + "week " + std::to_string(Week) + " hour " +
                   std::to_string(Hour);
        };
    };
    auto List = [](uint32_t Week, uint32_t Hour, uint32_t Count) {
        return [=](C& c) {
            TQmfRef<CSqiPageSet> S;
            const uint32_t R = c.GetPageList(Week, Hour, Count, &S);
            // A failure that still hands out a set adds " with a set" to the text, which no row
            // expects, so the row would fail.
            return Outcome(R, Pages(S)) + (R && S ? " with a set" : "");
        };
    };
    auto Sum = [](C& c) {
        TQmfRef<CSqiPageSet> S;
        const uint32_t R = c.GetPageSum(0, 5, 2, &S);
        return Outcome(R, Pages(S));
    };
    auto Dir = [](C& c) {
        TQmfRef<CQmfStringList> L;
        const uint32_t R = c.GetDir(&L);
        std::string Names;
        // The list can be null after a failed call, and the loop then ends at once. Otherwise it
        // runs until NextP returns null, giving "a;b;" for two names.
        while (const char* NameP = L ? L->NextP() : nullptr)
            Names += std::string(NameP) + ";";
        return Outcome(R, Names);
    };
    auto Open = [](C& c) { return Outcome(c.FileOpen("stats"), "open"); };
    // This and the two lambdas below return functions, so the answer is created when the row is
    // run and not when the table is built.
    auto General = [](uint32_t Result) {
        return [Result] { return new CSqiPdu_RspGeneral(Result, D, 0); };
    };
    auto WithData = [](const Bytes& Data) {
        // Data is captured by value because the rows pass temporaries that are gone by the time
        // the answer is made.
        return [Data] { return new CSqiPdu_RspGeneral(0, Segment(Data), D, 0); };
    };
    auto Key = [](uint32_t K) { return [K] { return new CSqiPdu_RspKey(K, D, 0); }; };
    // The hour request carries 1 for the first hour and 0 for the last. The request for file names
    // also carries 0.
    const Bytes One = CWire().U32(1), Zero = CWire().U32(0);
    // clang-format off
    return {
        {"first hour", Hour(&C::GetFirstHour), 0x02, 10, One, {}, Key(170), "00000000 week 1 hour 2", "GetFirstHour"},
        {"last hour", Hour(&C::GetLastHour), 0x02, 10, Zero, {}, Key(0xFFFFFFFF), "00000000 week 25565281 hour 87", "GetLastHour"},
        {"hour refused", Hour(&C::GetFirstHour), 0x02, 10, One, {}, General(Refused), "41900013week 0 hour 0", "GetFirstHour"},
        {"hour without a key", Hour(&C::GetLastHour), 0x02, 10, Zero, {}, General(0), "41100009week 0 hour 0", "GetLastHour"},
        {"hour answered with names", Hour(&C::GetLastHour), 0x02, 10, Zero, {}, WithData(Bytes{0}), "41100009week 0 hour 0", "GetLastHour"},
        {"page list", List(1, 2, 24), 0x00, 10, CWire().U32(170).U32(24), {}, WithData(PageSet(3, 2)), "00000000 2 pages 01000000 02000000", "GetPageList"},
        {"page list of hour 167 of week 0", List(0, 167, 1), 0x00, 10, CWire().U32(167).U32(1), {}, WithData(PageSet(0, 0)), "00000000 0 pages", "GetPageList"},
        {"page list refused", List(1, 2, 3), 0x00, 10, CWire().U32(170).U32(3), {}, General(Refused), "41900013", "GetPageList"},
        {"page list without data", List(1, 2, 3), 0x00, 10, CWire().U32(170).U32(3), {}, General(0), "41100600", "GetPageList"},
        {"page list of 25 pages", List(1, 2, 3), 0x00, 10, CWire().U32(170).U32(3), {}, WithData(PageSet(1, 25)), "41100601", "GetPageList"},
        {"page list cut", List(1, 2, 3), 0x00, 10, CWire().U32(170).U32(3), {}, WithData(PageSet(4, 1, 3)), "41100601", "GetPageList"},
        {"page list answered with a key", List(1, 2, 3), 0x00, 10, CWire().U32(170).U32(3), {}, Key(1), "41100009", "GetPageList"},
        {"page sum", Sum, 0x01, 10, CWire().U32(5).U32(2), {}, WithData(PageSet(1, 1)), "00000000 1 pages 01000000", "GetPageSum"},
        {"file names", Dir, 0x03, 10, Zero, {}, WithData(Bytes{'a', 0, 'b', 0, 0}), "00000000 a;b;", "GetDir"},
        {"file names without their end", Dir, 0x03, 10, Zero, {}, WithData(Bytes{'a'}), "41100601", "GetDir"},
        {"file opened", Open, 0x04, 10, CWire().Text("stats", 63).U8(0), {}, General(0), "00000000 open", "FileOpen"},
        {"file locked", Open, 0x04, 10, CWire().Text("stats", 63).U8(0), {}, General(SqiRc::FileLocked), "41900000", "FileOpen"},
        {"file open answered with a key", Open, 0x04, 10, CWire().Text("stats", 63).U8(0), {}, Key(0), "41100009", "FileOpen"},
    };
    // clang-format on
}

TEST_F(SqiClientTest, LogsInWithTheInterfaceConfiguration)
{
    EXPECT_EQ(Login.Tag[0], 0x10);
    EXPECT_EQ(Login.Tag[1], 0xA7);
    const TriConfig& Config = CSqiClient::_SqiConfig;
    EXPECT_EQ(Config.ConnectTimeoutMs, 10000u);
    EXPECT_EQ(Config.BreakHoldMs, 60000u);
    EXPECT_STREQ(Config.NameP, "sqi");
    EXPECT_EQ(ClientP->PoolP()->Name(), std::string("Sqi Client"));
}

TEST_F(SqiClientTest, EveryRequestSendsItsPduAndReadsItsAnswer)
{
    ExpectRequestCases(SqiClientCases());
}

// Guards Replies, which the receivers fill while the test polls its size.
std::mutex RepliesLock;
std::vector<std::string> Replies;

void NoteReply(const std::string& Text)
{
    std::lock_guard<std::mutex> Guard(RepliesLock);
    Replies.push_back(Text);
}

// The receivers are created with new and handed to the client, and each deletes itself in Reply.
// Reply must therefore come exactly once: without it the receiver leaks, and a second one would
// reach a deleted object.
struct KeyRx : CSqiRspRx_Key
{
    using CSqiRspRx_Key::CSqiRspRx_Key;
    void Reply(uint32_t Result, uint32_t Key) override
    {
        NoteReply(Outcome(Result, std::to_string(Key)));
        // This has to be the last statement, as the object no longer exists afterwards.
        delete this;
    }
};
struct QueryRx : CSqiRspRx_Query
{
    using CSqiRspRx_Query::CSqiRspRx_Query;
    void Reply(uint32_t Result, TQmfRef<CSqiPageSet> SetP) override
    {
        // A failed query may come without a set; Pages accepts null and Outcome then leaves its
        // text out.
        NoteReply(Outcome(Result, Pages(SetP)));
        delete this;
    }
};
struct ConnectRx : CSqiRspRx_Connect
{
    using CSqiRspRx_Connect::CSqiRspRx_Connect;
    void Reply(uint32_t Result) override
    {
        NoteReply(Hex(Result));
        delete this;
    }
};

TEST_F(SqiClientTest, AsynchronousFormsEndTheirReceiverOnceWithTheAnswerRead)
{
    // Replies outlives a single run of the test, so entries from an earlier run in the same
    // process would spoil the count.
    Replies.clear();
    ClientP->GetFirstHour(new KeyRx(ClientP, "first"));
    // Each request is checked before the next is issued. The second argument is the serial number,
    // which rises from 0 with each request.
    ExpectRequest(0x02, 0, 10, Tri_CurrentTime(), CWire().U32(1), {});
    ClientP->GetPageSum(2, 3, 4, new QueryRx(ClientP, "sum"));
    // Week 2, hour 3 is sent as 2 x 168 + 3 = 339.
    ExpectRequest(0x01, 1, 10, Tri_CurrentTime(), CWire().U32(339).U32(4), {});
    ClientP->FileOpen("stats", new ConnectRx(ClientP, "open"));
    ExpectRequest(0x04, 2, 10, Tri_CurrentTime(), CWire().Text("stats", 63).U8(0), {});
    // All three requests are open at this point. Each answer carries the serial number of its
    // request, so the client has to match it to the right receiver.
    ASSERT_TRUE(Peer.Send(*TQmfRef<CTriPdu>(new CSqiPdu_RspKey(170, D, 0)), 0));
    ASSERT_TRUE(
        Peer.Send(*TQmfRef<CTriPdu>(new CSqiPdu_RspGeneral(0, Segment(PageSet(2, 3)), D, 0)), 1));
    ASSERT_TRUE(Peer.Send(*TQmfRef<CTriPdu>(new CSqiPdu_RspGeneral(Refused, D, 0)), 2));
    ASSERT_TRUE(WaitFor([] {
        std::lock_guard<std::mutex> Guard(RepliesLock);
        return Replies.size() == 3;
    }));
    // The order is that in which the answers were sent. The last entry is the bare code, since
    // ConnectRx has no value to report.
    EXPECT_EQ(Replies,
              (std::vector<std::string>{
                  "00000000 170", "00000000 3 pages 01000000 02000000 03000000", "41900013"}));
}

TEST_F(SqiClientTest, RequestsFromTheServerAreAnsweredBadPduId)
{
    // A request with a known class, but one that only a client sends, so the client has no handler
    // to serve it.
    ASSERT_TRUE(Peer.Send(*TQmfRef<CTriPdu>(new CSqiPdu_ReqDir(0, D, 0)), 0));
    // Low byte 0x30: no class; kept in a sink, so that it can be answered.
    ASSERT_TRUE(Peer.Send(*TQmfRef<CTriPdu>(new QmTest::CBlobPdu(0x0030, Bytes{1, 2})), 1));
    // The two refusals must come in the order of the requests, repeat their serial numbers, and
    // hold nothing but the result code.
    for (uint32_t SerN = 0; SerN < 2; ++SerN) {
        const QmTest::ParsedFrame Answer = Next(0x4005, CTriPdu::PduResponse);
        EXPECT_EQ(Answer.Head.SerN, SerN);
        EXPECT_TRUE(QmTest::SameBytes(Answer.Body, CWire().U32(TriRc::BadPduId)));
    }
    // Neither request may cost the client its connection.
    EXPECT_EQ(ClientP->State(), TriClientState_Connected);
}

} // namespace
