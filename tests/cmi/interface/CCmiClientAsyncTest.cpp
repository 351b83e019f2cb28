// Asynchronous messaging requests against a scripted server: the PDU sent with its log text,
// and the one completion, with its log line, each receiver gets for answers of each kind and of
// wrong kinds.
#include "CmiClientFixture.h"
#include "CmiTestData.h"
#include "Interface/CmiResultCodes.h"
#include "Qmf/QmfResultCodes.h"

#include <functional>

namespace {

using namespace CmiTest;
using QmTest::Bytes;
using QmTest::CWire;
using QmTest::SameBytes;

// What the receiver of one request was told, as lines "o <text>" of a recording log shared by
// the test and the receiver (which may end after a test that failed).
using Out = TQmfRef<QmTest::CRecordingLog>;

// A receiver of Base, named "Async", that tells OutP its completion and deletes itself, as a
// receiver may once it is ended.
template <typename Base> class TRx : public Base
{
public:
    // The name given to the base shows up in the client's log: the table test looks for "Async" in
    // the response line.
    TRx(CTriEndpoint* EndpointP, Out OutP) : Base(EndpointP, "Async"), m_OutP(OutP) {}
    using Base::ProcResult;
    // Receives failures, answers of the wrong kind and, for CGeneral, success as well. The using
    // declaration above keeps the base's other ProcResult overloads visible, which this override
    // would otherwise hide.
    void ProcResult(uint32_t Result) override { End("result " + Hex(Result)); }

protected:
    // Logs first, because the log reference is a member and goes with the object. Nothing may
    // touch the receiver after this call, so callers make End their last step, and receivers must
    // be created with new. A second completion would reach a deleted object.
    void End(const std::string& Text)
    {
        m_OutP->LogText('o', Text.c_str());
        delete this;
    }

private:
    Out m_OutP;
};

using CGeneral = TRx<CCmiRspRx_General>;

class CCookie : public TRx<CCmiRspRx_Cookie>
{
public:
    using TRx::TRx;
    // Called only when the answer's result is success: a refusal carrying cookie 3 ends in
    // ProcResult with the refusal's code, and the cookie is not passed on.
    void Reply(uint32_t Cookie) override { End("cookie " + Hex(Cookie)); }
};

class CLocation : public TRx<CCmiRspRx_Location>
{
public:
    using TRx::TRx;
    // Picks the first and the last value of the wire layout, so a field of the wrong size or place
    // in between shows. Latitude 1.5 and elevation error 9 give "location 1.500000 9".
    void Reply(const CmiLocation& L) override
    {
        End("location " + std::to_string(L.Latitude) + " " + std::to_string(L.ElevationError));
    }
};

class CDevAlias : public TRx<CCmiRspRx_DevAlias>
{
public:
    using TRx::TRx;
    void Reply(const CmiAlias& Alias) override { End("alias " + std::string(Alias.View())); }
};

class CAliasInfo : public TRx<CCmiRspRx_AliasInfo>
{
public:
    using TRx::TRx;
    // Whether the data came encoded must be asked before Decode is called, since decoding changes
    // that state. The address is read only if decoding succeeded; otherwise the outcome says
    // "fails". This shows that the client hands the data over as received and leaves decoding to
    // the receiver.
    void Reply(TQmfRef<CmiAliasData> DataP) override
    {
        const bool Wire = DataP->Encoded();
        const bool Decoded = DataP->Decode();
        End("alias data " + std::string(Wire ? "undecoded " : "decoded ") +
            (Decoded ? Hex(DataP->GetAddress()) : "fails"));
    }
};

class CMsgKey : public TRx<CCmiRspRx_MsgKey>
{
public:
    using TRx::TRx;
    void Reply(const CmiMessageKey& Key) override { End("key " + KeyText(Key)); }
};

// One request with all that is expected of it: the PDU on the wire, the answer to send back, what
// the receiver is told, and the log lines.
struct AsyncCase
{
    const char* Name;
    // Starts the request with a receiver that tells the outcome given.
    std::function<void(CCmiClient&, const Out&)> Start;
    // PduID to Oda describe the request the server must see; an empty Oda means that it carries no
    // attached data.
    uint16_t PduID;
    uint32_t Lifetime;
    Bytes Body;
    Bytes Oda;
    // A function and not a PDU, so the answer is created only when its case runs.
    std::function<TQmfRef<CTriPdu>()> Answer;
    std::string Outcome;
    // The request's log text, and the receiver's line (empty: none).
    const char* LogText;
    const char* RspLine;
};

// The table sets out how answers become completions. A general answer with a failure code passes
// that code on, whichever receiver waits. An answer of a kind the receiver does not take gives
// 41700001; that includes a general success for a receiver that needs a value, as in "new cookie,
// general success". Alias info with result 0 but no data ends with 41100600.
std::vector<AsyncCase> CmiClientAsyncCases()
{
    using C = CCmiClient;
    // The body of the requests with one number: 32 bits on the wire, even for versions such as
    // 0x0102 that the log prints with four digits.
    auto Word = [](uint32_t V) { return Bytes(CWire().U32(V)); };
    // Takes a result code and returns the function that makes the answer, so cases write
    // General(0), while Key below is already such a function and is named without a call.
    auto General = [](uint32_t R) {
        return [R] { return TQmfRef<CTriPdu>(new CCmiPdu_RspGeneral(R, D, 0)); };
    };
    auto Key = [] { return TQmfRef<CTriPdu>(new CCmiPdu_RspMsgKey(CmiMessageKey{5, 7}, D, 0)); };
    auto AliasInfo = [](uint32_t Result, const Bytes& Data) {
        return [Result, Data] {
            TQmfRef<CTriPdu> PduP(new CCmiPdu_RspAliasInfo(Result, D, 0));
            // Empty data means that nothing is attached at all, which is a different case from
            // attached data that fails to decode.
            if (!Data.empty()) PduP->Attach(Segment(Data), false);
            return PduP;
        };
    };
    // The alias is captured by value in the cases, because they are returned and run after this
    // local is gone.
    CmiAlias Team{};
    Team.Set("team");
    // clang-format off
    return {
        {"full bind", [](C& c, const Out& O) { c.FullBind(0x0102, new CGeneral(&c, O)); }, 0x48, 10, Word(0x0102), {}, General(0), "result 00000000", "Full Bind (0102)", ""},
        {"partial bind refused", [](C& c, const Out& O) { c.PartialBind(1, new CGeneral(&c, O)); }, 0x49, 10, Word(1), {}, General(CmiRc::UnBoundSif), "result 4170000A", "Partial Bind (0001)", ""},
        {"server decode answered with a cookie", [](C& c, const Out& O) { c.ServerDecode(2, new CGeneral(&c, O)); }, 0x51, 10, Word(2), {}, [] { return TQmfRef<CTriPdu>(new CCmiPdu_RspCookie(0u, 1u, D, 0)); }, "result 41700001", "Server Decode (0002)", ""},
        {"set cookie", [](C& c, const Out& O) { c.SetCookie(0xFEEDu, new CGeneral(&c, O)); }, 0x4D, 10, Word(0xFEED), {}, General(CmiRc::InvalidCookie), "result 41700007", "Set Cookie (0000FEED)", ""},
        {"application id", [](C& c, const Out& O) { c.SetCmiAppID(4, new CGeneral(&c, O)); }, 0x4E, 10, Word(4), {}, General(0), "result 00000000", "Set CmiAppId (00000004)", ""},
        {"service levels", [](C& c, const Out& O) { c.EnableServiceLevel(true, new CGeneral(&c, O)); }, 0x4F, 10, Word(1), {}, General(0), "result 00000000", "Set Enable SL (true)", ""},
        {"subscription", [](C& c, const Out& O) { c.SubscribeDevChanges(0x80, new CGeneral(&c, O)); }, 0x52, 10, Word(0x80), {}, General(0), "result 00000000", "Subscribe Dev Changes (Mask = 0x00000080)", ""},
        {"new cookie", [](C& c, const Out& O) { c.GetNewCookie(new CCookie(&c, O)); }, 0x4C, 10, Word(0), {}, [] { return TQmfRef<CTriPdu>(new CCmiPdu_RspCookie(0u, 0xCAFEu, D, 0)); }, "cookie 0000CAFE", "Get New Cookie", "(Result: 00000000, Cookie: 0000CAFE)"},
        {"new cookie refused", [](C& c, const Out& O) { c.GetNewCookie(new CCookie(&c, O)); }, 0x4C, 10, Word(0), {}, [] { return TQmfRef<CTriPdu>(new CCmiPdu_RspCookie(CmiRc::NoCookie, 3u, D, 0)); }, "result 41700008", "Get New Cookie", "(Result: 41700008, Cookie: 00000003)"},
        {"new cookie, general success", [](C& c, const Out& O) { c.GetNewCookie(new CCookie(&c, O)); }, 0x4C, 10, Word(0), {}, General(0), "result 41700001", "Get New Cookie", ""},
        {"where", [](C& c, const Out& O) { c.WRU(6, new CLocation(&c, O)); }, 0x47, 10, Word(6), {}, [] { return Raw(0x4082, CWire().Raw(LeDouble(1.5)).Raw(LeDouble(2.25)).Raw(LeDouble(0)).U32(0).U32(9)); }, "location 1.500000 9", "WRU (6)", "(Lat:1.500000,Long:2.250000)"},
        {"where answered with a key", [](C& c, const Out& O) { c.WRU(6, new CLocation(&c, O)); }, 0x47, 10, Word(6), {}, Key, "result 41700001", "WRU (6)", ""},
        {"device alias", [](C& c, const Out& O) { c.GetDeviceAlias(3, new CDevAlias(&c, O)); }, 0x4B, 10, Word(3), {}, [] { return Raw(0x4081, CWire().Text("carol", 64)); }, "alias carol", "Get Device Alias (3)", "(carol)"},
        {"device alias refused", [](C& c, const Out& O) { c.GetDeviceAlias(3, new CDevAlias(&c, O)); }, 0x4B, 10, Word(3), {}, General(CmiRc::NoSuchDevice), "result 41700002", "Get Device Alias (3)", ""},
        {"alias info", [Team](C& c, const Out& O) { c.GetAliasInfo(Team, new CAliasInfo(&c, O)); }, 0x50, 60, CWire().Text("team", 64), {}, AliasInfo(0, AliasWire(1, 0)), "alias data undecoded 01020304", "Get Alias Info (team)", "(Addr: 16909060)"},
        {"alias info that does not decode", [Team](C& c, const Out& O) { c.GetAliasInfo(Team, new CAliasInfo(&c, O)); }, 0x50, 60, CWire().Text("team", 64), {}, AliasInfo(0, Bytes(65, 0)), "alias data undecoded fails", "Get Alias Info (team)", "(Addr: 0)"},
        {"alias info refused", [Team](C& c, const Out& O) { c.GetAliasInfo(Team, new CAliasInfo(&c, O)); }, 0x50, 60, CWire().Text("team", 64), {}, AliasInfo(CmiRc::NoSuchDevice, {}), "result 41700002", "Get Alias Info (team)", "(result=1097859074)"},
        {"alias info without data", [Team](C& c, const Out& O) { c.GetAliasInfo(Team, new CAliasInfo(&c, O)); }, 0x50, 60, CWire().Text("team", 64), {}, AliasInfo(0, {}), "result 41100600", "Get Alias Info (team)", "(result=1091569152)"},
        {"device message", [](C& c, const Out& O) { c.QPMsg(CmiMsgHead::Make(1, nullptr), Segment("hi"), new CMsgKey(&c, O)); }, 0x40, 60, CWire().U32(1).Zeros(16), Bytes{'h', 'i'}, Key, "key 5.7", "Inbound Long Msg (1, Size=2)", "(5.7)"},
        {"IS message refused", [](C& c, const Out& O) { c.QIMsg(CmiMsgHead::Make(2, nullptr), Segment("hi"), new CMsgKey(&c, O)); }, 0x46, 60, CWire().U32(2).Zeros(16), Bytes{'h', 'i'}, General(CmiRc::DeliveryFailed), "result 41700005", "Inbound IS Msg (2, Size=2)", ""},
        {"group message", [](C& c, const Out& O) { c.QGMsg(CmiMsgHead::Make(3, nullptr), Segment("abc"), new CMsgKey(&c, O)); }, 0x41, 60, CWire().U32(3).Zeros(16), Bytes{'a', 'b', 'c'}, Key, "key 5.7", "Inbound Group Msg (3, Size=3)", "(5.7)"},
    };
    // clang-format on
}

TEST_F(CmiClientTest, EveryReceiverGetsOneCompletionFromTheAnswer)
{
    // All cases use one client, so serial numbers run on from case to case, and each answer must
    // carry the number of the request it belongs to.
    uint32_t SerN = 0;
    for (const AsyncCase& C : CmiClientAsyncCases()) {
        SCOPED_TRACE(C.Name);
        const Out OutcomeP = new QmTest::CRecordingLog;
        // Taken before the request is started, so that it is a lower bound for the time stamped on
        // the PDU.
        const uint32_t Before = Tri_CurrentTime();
        C.Start(*ClientP, OutcomeP);
        ExpectRequest(C.PduID, SerN, C.Lifetime, Before, C.Body, C.Oda);
        ASSERT_TRUE(Peer.Send(*C.Answer(), SerN));
        // The receiver is told some time after the answer is sent, so the test waits for its line;
        // stopping here on failure keeps later cases from running with a request still open.
        ASSERT_TRUE(OutcomeP->WaitFor("o ")) << Dump();
        // Comparing the whole list, not just looking for the line, also catches a second
        // completion recorded by then.
        EXPECT_EQ(OutcomeP->Lines(), std::vector<std::string>{"o " + C.Outcome});
        // The number is used for both log lines and then advanced for the next case.
        const std::string N = std::to_string(SerN++);
        EXPECT_TRUE(Logged('i', "-> Req(" + N + ") " + C.LogText)) << Dump();
        // An empty text skips the check; it does not prove that no response line was logged.
        // Results in alias info lines are decimal: 1097859074 is 41700002 in hexadecimal.
        if (*C.RspLine) {
            EXPECT_TRUE(Logged('i', "<- Rsp(" + N + ") Async " + C.RspLine)) << Dump();
        }
    }
}

TEST_F(CmiClientTest, ReceiverOfAFailedTransactionGetsItsCode)
{
    const Out OutcomeP = new QmTest::CRecordingLog;
    ClientP->QPMsg(CmiMsgHead::Make(1, nullptr), Segment("x"),
                   new CMsgKey(ClientP.Get(), OutcomeP));
    // The request is taken from the server side but never answered, so the transaction's own
    // timeout has to complete the receiver.
    Outlive(Next(0x40));
    ASSERT_TRUE(OutcomeP->WaitFor("o "));
    EXPECT_EQ(OutcomeP->Lines(), std::vector<std::string>{"o result " + Hex(TriRc::Timeout)});
}

TEST_F(CmiClientTest, ReceiverOfARequestWhosePduFindsNoRoomEndsAtOnce)
{
    // This client is made too small to allocate the request's PDU and is never connected, so the
    // failure comes before anything is sent.
    TQmfRef<CBareClient> TinyP(new CBareClient(16, {}, {}));
    const Out OutcomeP = new QmTest::CRecordingLog;
    TinyP->SetCookie(1, new CGeneral(TinyP.Get(), OutcomeP));
    // There is no wait: the receiver must have been told, and have deleted itself, before
    // SetCookie returned.
    EXPECT_EQ(OutcomeP->Lines(), std::vector<std::string>{"o result " + Hex(QmfRc::MemAllocFail)});
}

} // namespace
