// Synchronous messaging requests against a scripted server: the exact request sent (body, data,
// deadline), its transaction name and log text, and the result read from answers of each kind
// and of wrong kinds.
#include "CmiClientFixture.h"
#include "CmiTestData.h"
#include "Interface/CmiResultCodes.h"
#include "Qmf/QmfResultCodes.h"

#include <functional>
#include <tuple>

namespace {

using namespace CmiTest;
using QmTest::Bytes;
using QmTest::CWire;
using QmTest::SameBytes;

// One synchronous call with the request it must put on the wire, the answer the scripted server
// gives and what the caller gets out of it.
struct SyncCase
{
    const char* Name;
    // Makes the blocking call and turns its result and output values into one text, so that calls
    // with different outputs can share a table.
    std::function<std::string(CCmiClient&)> Call;
    uint16_t PduID;
    // Seconds between the call and the deadline the request carries: 10 for the short requests, 60
    // for messages and alias information.
    uint32_t Lifetime;
    Bytes Body;
    Bytes Oda;
    // A factory, not a PDU: each answer is built at the moment it is sent.
    std::function<TQmfRef<CTriPdu>()> Answer;
    // The text that Call must return. It may be a failure even though an answer arrived, when that
    // answer carries a failure or is of the wrong kind.
    std::string Outcome;
    const char* TxName;
    const char* LogText;
};

// "41700008" for a failure; "00000000 <value>" for a success.
std::string Outcome(uint32_t Result, const std::string& Value)
{
    return Result ? Hex(Result) : Hex(0) + " " + Value;
}

// Shows the output value after failures too, because they differ. A refusal in the cookie's own
// answer leaves the caller's value alone (0000DEAD), while a general answer or one of another kind
// sets it to 0.
std::string Cookie(CCmiClient& C)
{
    // A start value no answer of the table carries, so that an untouched output can be told from a
    // cleared one.
    uint32_t Cookie = 0xDEAD;
    const uint32_t Result = C.GetNewCookie(&Cookie);
    return Hex(Result) + " cookie " + Hex(Cookie);
}

// The location is shown only on success. The doubles appear with the six decimals of
// std::to_string, so 47.5 is expected as "47.500000".
std::string Where(CCmiClient& C, uint32_t PAddr)
{
    CmiLocation L{};
    const uint32_t Result = C.WRU(PAddr, &L);
    return Outcome(Result, std::to_string(L.Latitude) + " " + std::to_string(L.Longitude) + " " +
                               std::to_string(L.Elevation) + " " + std::to_string(L.LocationError) +
                               " " + std::to_string(L.ElevationError));
}

std::string AliasOf(CCmiClient& C, uint32_t PAddr)
{
    CmiAlias Alias{};
    // Stays visible after a failure and proves that the alias is written only from an answer of
    // the right kind.
    Alias.Set("untouched");
    const uint32_t Result = C.GetDeviceAlias(PAddr, &Alias);
    return Hex(Result) + " " + std::string(Alias.View());
}

std::string AliasInfo(CCmiClient& C, const char* NameP)
{
    CmiAlias Alias{};
    Alias.Set(NameP);
    TQmfRef<CmiAliasData> DataP;
    const uint32_t Result = C.GetAliasInfo(Alias, &DataP);
    // A failed call must leave the reference empty. If it did not, the word "written" would be
    // added and the comparison with the bare code would fail.
    if (Result) return Hex(Result) + (DataP ? " written" : "");
    std::string Text = std::to_string(DataP->GetAliasType()) + " " + Hex(DataP->GetAddress()) +
                       " " + Hex(DataP->GetFlags()) + " " +
                       std::to_string(DataP->GetMsgDeviceCount());
    CmiAliasData::AliasData Rec{};
    // The loop ends when an index is refused, so it also checks that the records stop at their
    // count. For two records the calls with 0 and 1 succeed and the one with 2 does not.
    for (uint32_t i = 0; DataP->GetAliasRec(i, &Rec); ++i)
        Text += " " + std::to_string(Rec.Address) + ":" + std::string(Rec.FirstNameView()) + ":" +
                std::string(Rec.LastNameView()) + ":" + std::to_string(Rec.Flags);
    for (uint32_t i = 0; i < DataP->GetCustomMCRCount(); ++i)
        Text += " " + std::string(DataP->GetCustomMCR(i));
    return Outcome(0, Text);
}

using MsgFn = uint32_t (CCmiClient::*)(const CmiMsgHead&, TQmfRef<CTriOda>, CmiMessageKey*);

// Takes the operation as a member pointer, since the device, IS and group messages share one
// signature and all give back a message key.
std::string Send(CCmiClient& C, MsgFn Op, const CmiMsgHead& Head, TQmfRef<CTriOda> PayloadP)
{
    CmiMessageKey Key{};
    const uint32_t Result = (C.*Op)(Head, PayloadP, &Key);
    return Outcome(Result, KeyText(Key));
}

// The answer that carries a result code and nothing else. It is the normal reply to the plain
// requests, and a wrong kind for those that expect a value.
TQmfRef<CTriPdu> General(uint32_t Result)
{
    return new CCmiPdu_RspGeneral(Result, D, 0);
}

TQmfRef<CTriPdu> AliasInfoAnswer(uint32_t Result, const Bytes& Data)
{
    TQmfRef<CTriPdu> PduP(new CCmiPdu_RspAliasInfo(Result, D, 0));
    // Without data nothing is attached at all. This is how the table makes a successful answer
    // that lacks its data, which the client must report as 41100600.
    if (!Data.empty()) PduP->Attach(Segment(Data), false);
    return PduP;
}

// Requests that only need a result accept a general answer and return its code. Those that expect
// a value treat a general success as UnexpectedAnswer-like failure 41700001, because there is no
// value to hand out, but pass a general failure through unchanged.
std::vector<SyncCase> CmiClientSyncCases()
{
    using C = CCmiClient;
    auto Word = [](uint32_t V) { return Bytes(CWire().U32(V)); };
    // Returns a factory holding the code, so that a row can write Answer(0) and still get a new
    // PDU when it is sent.
    auto Answer = [](uint32_t Result) { return [Result] { return General(Result); }; };
    auto Key = [] { return TQmfRef<CTriPdu>(new CCmiPdu_RspMsgKey(CmiMessageKey{5, 7}, D, 0)); };
    // A location as the server writes it: the doubles in their own bytes.
    auto Location = [] {
        // 32 bytes: three doubles of eight bytes, then two words in network order.
        return Raw(
            0x4082,
            CWire().Raw(LeDouble(47.5)).Raw(LeDouble(-122.25)).Raw(LeDouble(30)).U32(12).U32(3));
    };
    const CmiMsgInfo Info{2, 3, 3, 1, 0x0021, 0x0003, 0};
    // The 20-byte head of a message to address 1, with the fields of Info behind the address in
    // network order. A head made without info has 16 zero bytes in their place.
    const Bytes HeadBytes = CWire().U32(1).U32(2).U32(3).U8(3).U8(1).U16(0x0021).U16(3).U16(0);
    // An alias travels as a fixed field of 64 bytes, filled up with zeros.
    const Bytes Team = CWire().Text("team", 64);
    // clang-format off
    return {
        {"set cookie", [](C& c) { return Hex(c.SetCookie(0x12345678)); }, 0x4D, 10, Bytes{0x12, 0x34, 0x56, 0x78}, {}, Answer(0), "00000000", "SetCookie", "Set Cookie (12345678)"},
        {"full bind of the widest SIF", [](C& c) { return Hex(c.FullBind(0xFFFF)); }, 0x48, 10, Bytes{0, 0, 0xFF, 0xFF}, {}, Answer(CmiRc::SifAlreadyBound), "41700009", "FullBind", "Full Bind (FFFF)"},
        {"partial bind", [](C& c) { return Hex(c.PartialBind(0x12)); }, 0x49, 10, Word(0x12), {}, Answer(0), "00000000", "PartialBind", "Partial Bind (0012)"},
        {"server decode answered with a key", [](C& c) { return Hex(c.ServerDecode(7)); }, 0x51, 10, Word(7), {}, Key, "41700001", "Server Decode", "Server Decode (0007)"},
        {"application id", [](C& c) { return Hex(c.SetCmiAppID(0xAB)); }, 0x4E, 10, Word(0xAB), {}, Answer(CmiRc::InvalidAppID), "4170000B", "SetCmiAppID", "Set CmiAppId (000000AB)"},
        {"service levels on", [](C& c) { return Hex(c.EnableServiceLevel(true)); }, 0x4F, 10, Word(1), {}, Answer(0), "00000000", "EnableServiceLevel", "Set Enable SL (true)"},
        {"service levels off", [](C& c) { return Hex(c.EnableServiceLevel(false)); }, 0x4F, 10, Word(0), {}, Answer(0), "00000000", "EnableServiceLevel", "Set Enable SL (false)"},
        {"subscription", [](C& c) { return Hex(c.SubscribeDevChanges(3)); }, 0x52, 10, Word(3), {}, Answer(0), "00000000", "Subscribe Dev Changes", "Subscribe Dev Changes (Mask = 0x00000003)"},
        {"new cookie", Cookie, 0x4C, 10, Word(0), {}, [] { return TQmfRef<CTriPdu>(new CCmiPdu_RspCookie(0u, 0xCAFEu, D, 0)); }, "00000000 cookie 0000CAFE", "GetNewCookie", "Get New Cookie"},
        {"new cookie refused in its answer", Cookie, 0x4C, 10, Word(0), {}, [] { return TQmfRef<CTriPdu>(new CCmiPdu_RspCookie(CmiRc::NoCookie, 5u, D, 0)); }, "41700008 cookie 0000DEAD", "GetNewCookie", "Get New Cookie"},
        {"new cookie refused in general", Cookie, 0x4C, 10, Word(0), {}, Answer(CmiRc::NoCookie), "41700008 cookie 00000000", "GetNewCookie", "Get New Cookie"},
        {"new cookie, general success", Cookie, 0x4C, 10, Word(0), {}, Answer(0), "41700001 cookie 00000000", "GetNewCookie", "Get New Cookie"},
        {"new cookie answered with a key", Cookie, 0x4C, 10, Word(0), {}, Key, "41700001 cookie 00000000", "GetNewCookie", "Get New Cookie"},
        {"where", [](C& c) { return Where(c, 5); }, 0x47, 10, Word(5), {}, Location, "00000000 47.500000 -122.250000 30.000000 12 3", "WRU", "WRU (5)"},
        {"where, refused", [](C& c) { return Where(c, 5); }, 0x47, 10, Word(5), {}, Answer(CmiRc::NoSuchDevice), "41700002", "WRU", "WRU (5)"},
        {"where answered with an alias", [](C& c) { return Where(c, 5); }, 0x47, 10, Word(5), {}, [] { return Raw(0x4081, CWire().Text("x", 64)); }, "41700001", "WRU", "WRU (5)"},
        {"device alias", [](C& c) { return AliasOf(c, 9); }, 0x4B, 10, Word(9), {}, [] { return Raw(0x4081, CWire().Text("bob", 64)); }, "00000000 bob", "GetDeviceAlias", "Get Device Alias (9)"},
        {"device alias, general success", [](C& c) { return AliasOf(c, 9); }, 0x4B, 10, Word(9), {}, Answer(0), "41700001 untouched", "GetDeviceAlias", "Get Device Alias (9)"},
        {"alias info", [](C& c) { return AliasInfo(c, "team"); }, 0x50, 60, Team, {}, [] { return AliasInfoAnswer(0, AliasWire(2, 1)); }, "00000000 3 01020304 80000001 7 100:first0:last0:0 101:first1:last1:1 mcr0", "GetAliasInfo", "Get Alias Info (team)"},
        {"alias info, no records", [](C& c) { return AliasInfo(c, "team"); }, 0x50, 60, Team, {}, [] { return AliasInfoAnswer(0, AliasWire(0, 0)); }, "00000000 3 01020304 80000001 7", "GetAliasInfo", "Get Alias Info (team)"},
        {"alias info refused", [](C& c) { return AliasInfo(c, "team"); }, 0x50, 60, Team, {}, [] { return AliasInfoAnswer(CmiRc::NoSuchDevice, {}); }, "41700002", "GetAliasInfo", "Get Alias Info (team)"},
        {"alias info without data", [](C& c) { return AliasInfo(c, "team"); }, 0x50, 60, Team, {}, [] { return AliasInfoAnswer(0, {}); }, "41100600", "GetAliasInfo", "Get Alias Info (team)"},
        {"alias info of the wrong length", [](C& c) { return AliasInfo(c, "team"); }, 0x50, 60, Team, {}, [] { Bytes B = AliasWire(2, 1); B.pop_back(); return AliasInfoAnswer(0, B); }, "41100601", "GetAliasInfo", "Get Alias Info (team)"},
        {"device message", [=](C& c) { return Send(c, &C::QPMsg, CmiMsgHead::Make(1, &Info), Segment("hello")); }, 0x40, 60, HeadBytes, Bytes{'h', 'e', 'l', 'l', 'o'}, Key, "00000000 5.7", "QPMsg", "Inbound Long Msg (1, Size=5)"},
        {"IS message without info", [](C& c) { return Send(c, &C::QIMsg, CmiMsgHead::Make(7, nullptr), Segment("x")); }, 0x46, 60, CWire().U32(7).Zeros(16), Bytes{'x'}, Key, "00000000 5.7", "QIMsg", "Inbound IS Msg (7, Size=1)"},
        {"group message refused", [=](C& c) { return Send(c, &C::QGMsg, CmiMsgHead::Make(8, &Info), nullptr); }, 0x41, 60, CWire().U32(8).U32(2).U32(3).U8(3).U8(1).U16(0x0021).U16(3).U16(0), {}, Answer(CmiRc::DeviceQueueFull), "4170000F", "QGMsg", "Inbound Group Msg (8, Size=0)"},
        {"group message, general success", [=](C& c) { return Send(c, &C::QGMsg, CmiMsgHead::Make(8, &Info), nullptr); }, 0x41, 60, CWire().U32(8).U32(2).U32(3).U8(3).U8(1).U16(0x0021).U16(3).U16(0), {}, Answer(0), "41700001", "QGMsg", "Inbound Group Msg (8, Size=0)"},
    };
    // clang-format on
}

TEST_F(CmiClientTest, LogsInWithTheInterfaceConfiguration)
{
    // The first tag byte is the low one: 0x2B, then 0xA9.
    EXPECT_EQ(Login.Tag[0] | Login.Tag[1] << 8, 0xA92B);
    EXPECT_EQ(Login.Version, 2u);
    const TriConfig& C = CCmiClient::_CmiConfig;
    // Comparing all settings as one tuple prints the whole set when a single one differs.
    EXPECT_EQ(std::make_tuple(C.ConnectTimeoutMs, C.Spare1, C.ReconnectAttempts, C.LoginTimeoutMs,
                              C.BreakHoldMs, C.Spare2, C.Version, C.MaxPending),
              std::make_tuple(10000u, 4u, 4u, 10000u, 5000u, 2u, 2u, 40u));
    EXPECT_STREQ(C.NameP, "cmi");
    EXPECT_EQ(ClientP->PoolP()->Name(), std::string("Cmi Client"));
    // Compares addresses: the client must use the shared PDU set itself, not one with equal
    // contents.
    EXPECT_EQ(&ClientP->PduSet(), &CmiPdus());
}

// Plays both sides. The call runs on a thread of its own because it blocks until it is answered,
// while this thread acts as the server: it checks the request first, then sends the answer under
// the same serial number.
TEST_F(CmiClientTest, EveryRequestSendsItsPduAndReadsItsAnswer)
{
    uint32_t SerN = 0;
    for (const SyncCase& C : CmiClientSyncCases()) {
        SCOPED_TRACE(C.Name);
        // Taken before the call starts, as the reference from which the request's lifetime is
        // measured.
        const uint32_t Before = Tri_CurrentTime();
        auto Result = Async([&] { return C.Call(*ClientP); });
        ExpectRequest(C.PduID, SerN, C.Lifetime, Before, C.Body, C.Oda);
        ASSERT_TRUE(Peer.Send(*C.Answer(), SerN));
        // A call that never returns fails here after ten seconds; going straight to get() would
        // hang the whole run.
        ASSERT_EQ(Result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(Result.get(), C.Outcome);
        // The serial number moves on only after the row is done, one per request, in step with the
        // client's own count.
        const std::string N = std::to_string(SerN++);
        EXPECT_TRUE(Logged('i', "-> Req(" + N + ") " + C.LogText)) << Dump();
        // "Success" here means that an answer came back, not that the request was granted. The
        // full bind is logged this way although its outcome is 41700009.
        EXPECT_TRUE(Logged('i', "<- Rsp(" + N + ") " + C.TxName + " (Success)")) << Dump();
    }
}

// Next takes the request off the wire and nothing is sent back. Once its deadline has passed, the
// waiting call must be released with the transport's code, and the log line becomes a warning.
TEST_F(CmiClientTest, UnansweredRequestEndsWithTheTransportsTimeout)
{
    auto Result = Async([&] { return ClientP->SetCookie(1); });
    Outlive(Next(0x4D));
    ASSERT_EQ(Result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(Result.get(), TriRc::Timeout);
    EXPECT_TRUE(Logged('w', "<- Rsp(0) SetCookie (Timeout)"));
}

// Waiting on this thread would block the very thread that has to bring in the answer. The call
// must therefore be refused before anything is sent, so that no request is left open at the
// server.
TEST_F(CmiClientTest, SynchronousRequestOnTheTransportThreadIsRefused)
{
    EXPECT_EQ(OnTask([&] { return ClientP->SetCookie(1); }), TriRc::Deadlock);
    EXPECT_TRUE(Peer.Quiet(100)) << "nothing was sent";
}

TEST_F(CmiClientTest, RequestWhosePduFindsNoRoomFailsAtOnce)
{
    // A pool of 16 bytes cannot hold any request PDU. The client needs no server here, since the
    // calls fail before they would use the connection.
    TQmfRef<CBareClient> TinyP(new CBareClient(16, {}, {}));
    // Values that differ from a cleared key, so that both an overwritten and a zeroed output would
    // be noticed.
    CmiMessageKey Key{1, 1};
    EXPECT_EQ(TinyP->QPMsg(CmiMsgHead::Make(1, nullptr), Segment("x"), &Key), QmfRc::MemAllocFail);
    EXPECT_EQ(KeyText(Key), "1.1") << "nothing written";
    EXPECT_EQ(TinyP->SetCookie(1), QmfRc::MemAllocFail);
}

} // namespace
