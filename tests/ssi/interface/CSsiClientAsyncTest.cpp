// Asynchronous system status requests against a scripted server: the PDU sent, and the one
// completion each receiver gets for answers of each kind, wrong kinds, time-outs and a missing
// connection.
#include "Interface/SsiPdu.h"
#include "Interface/SsiResultCodes.h"
#include "Interface/SsiSysFileImage.h"
#include "Qmf/CQmfProcBufOda.h"
#include "Qmf/CQmfSegOda.h"
#include "Qmf/QmfResultCodes.h"
#include "SsiClientFixture.h"
#include "SsiTestData.h"

#include <cstring>
#include <functional>

namespace {

using namespace SsiTest;
using QmTest::Bytes;
using QmTest::CWire;
using QmTest::SameBytes;

// The one completion of a receiver, as text.
class COutcome
{
public:
    // Must be virtual, because the test owns each receiver through a pointer to COutcome and
    // deletes it that way.
    virtual ~COutcome() = default;
    // Counts every completion but passes on only the first, since setting a promise twice throws.
    // A second completion thus shows up in Calls instead of as an exception.
    void Set(const std::string& Text)
    {
        ++m_Calls;
        if (m_Calls == 1) m_Done.set_value(Text);
    }
    // Can be called once per receiver, because a promise hands out its future only once. Without a
    // completion in ten seconds it returns a text that matches no expected outcome, so the test
    // fails instead of hanging.
    std::string Wait()
    {
        auto Future = m_Done.get_future();
        if (Future.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
            return "(no reply)";
        return Future.get();
    }
    int Calls() const { return m_Calls; }

private:
    std::promise<std::string> m_Done;
    std::atomic<int> m_Calls{0};
};

// A receiver of Base whose every completion is recorded; Reply(Result) is common to all.
template <typename Base> class TRx : public Base, public COutcome
{
public:
    // The override of Reply below would hide the other overloads of Base, so they are brought back
    // by the using declaration. The classes derived from TRx do the same for their own overrides.
    explicit TRx(CTriEndpoint* EndpointP, const char* NameP = "Async") : Base(EndpointP, NameP) {}
    using Base::Reply;
    // The completion that carries only a result code. The word "result" sets it apart from an
    // answer with data, which the derived classes record as "file", "uid" and so on.
    void Reply(uint32_t Result) override { Set("result " + Hex(Result)); }
};

using CGeneral = TRx<CSsiRspRx_General>;

class CGetFile : public TRx<CSsiRspRx_GetFile>
{
public:
    using TRx::Reply;
    using TRx::TRx;
    void Reply(uint32_t, TQmfRef<CQmfProcBuf> FileP) override
    {
        // Records the size only, which is compared with the size of the image that was sent.
        Set("file " + std::to_string(FileP->Used()));
    }
};

class CUid : public TRx<CSsiRspRx_Uid>
{
public:
    using TRx::Reply;
    using TRx::TRx;
    void Reply(uint32_t, uint32_t Uid) override { Set("uid " + Hex(Uid)); }
};

class CGetAlarm : public TRx<CSsiRspRx_GetAlarm>
{
public:
    using TRx::Reply;
    using TRx::TRx;
    void Reply(TQmfRef<CSsiAlarmSummary> SumP) override
    {
        // Reads the first alarm without looking at the count, so the scripted summary must hold at
        // least one.
        Set("alarms " + std::to_string(SumP->AlarmCount()) + " " + Hex(SumP->AlarmP(0)->Key.Code));
    }
};

// Serves both Encrypt and Decrypt: data arrives here, while a refusal comes through the Reply of
// TRx as a "result".
class CCrypt : public TRx<CSsiRspRx_Crypt>
{
public:
    using TRx::Reply;
    using TRx::TRx;
    void Reply(TQmfRef<CTriOda> DataP) override { Set("data " + Str(DataP)); }
};

class CChallenge : public TRx<CSsiRspRx_Challenge>
{
public:
    using TRx::Reply;
    using TRx::TRx;
    void Reply(TQmfRef<CTriOda> DataP) override { Set("data " + Str(DataP)); }
};

class CMessage : public TRx<CSsiRspRx_Message>
{
public:
    using TRx::Reply;
    using TRx::TRx;
    // Failures arrive here as well, as a text with result 0, so the expected outcomes tell them
    // apart by their wording alone.
    void Reply(uint32_t Result, const char* TextP) override
    {
        Set("text " + Hex(Result) + " " + TextP);
    }
};

// For receivers whose single Reply carries both the result and the value. A failure therefore
// reads "value 4120000D 0" and not "result 4120000D".
template <typename Base> class TValue : public Base, public COutcome
{
public:
    explicit TValue(CTriEndpoint* EndpointP) : Base(EndpointP, "value") {}
    void Reply(uint32_t Result, uint32_t Value) override
    {
        Set("value " + Hex(Result) + " " + std::to_string(Value));
    }
};

// One request with its scripted answer. PduID, Lifetime, Body and Oda say what the server must
// receive, Answer makes the PDU it sends back, and Outcome is the text the receiver must then have
// recorded.
struct AsyncCase
{
    const char* Name;
    // Starts the request with a receiver made here, which it returns.
    std::function<std::unique_ptr<COutcome>(CSsiClient&)> Start;
    uint16_t PduID;
    uint32_t Lifetime;
    Bytes Body;
    Bytes Oda;
    // Makes a new PDU on each call; the test takes it over in a TQmfRef.
    std::function<CTriPdu*()> Answer;
    std::string Outcome;
};

// Wraps a call so that receivers of different types fit one table. The receiver is created and the
// request started with its real type, and only then is it returned as a COutcome. The caller must
// keep it until the completion has come, as the client was given only a plain pointer.
template <typename Rx, typename Op> auto Starter(Op Call)
{
    return [Call](CSsiClient& C) -> std::unique_ptr<COutcome> {
        auto* RxP = new Rx(&C);
        Call(C, RxP);
        return std::unique_ptr<COutcome>(RxP);
    };
}

// Each case must send exactly one request, because the test counts serial numbers across the
// table. Success without the expected data is still an error: a file or alarm request answered
// with a general 0 ends in 4120000E, and a uid request in 4120000D, the code also given for an
// answer of the wrong kind.
std::vector<AsyncCase> SsiClientAsyncCases()
{
    using C = CSsiClient;
    // The four-byte body of requests with a single number; those without an argument of their own
    // are expected to carry 0.
    auto Word = [](uint32_t V) { return Bytes(CWire().U32(V)); };
    // A name in a text field followed by one flag byte. For SysFile_Get the flag is its bool
    // argument; the uid and lock requests send 0.
    auto Name = [](const std::string& S, uint8_t F) { return Bytes(CWire().Text(S, 63).U8(F)); };
    // Returns a function that makes the answer, not the answer itself, so the PDU comes into being
    // only when the case is run.
    auto General = [](uint32_t R) { return [R] { return new CSsiPdu_Rsp_General(R, D, 0); }; };
    // The lambdas in the table hold references of their own to the image, which keep it alive
    // after this function returns.
    const TQmfRef<CTriOda> Image = ImageOda();
    const Bytes ImageBytes(Image->DataP(), Image->DataP() + Image->Used());
    // Wire bytes of a summary with one alarm, 4 + 28 = 32 in all. The string is built from a range
    // because the data contains zero bytes, at which a conversion from a C string would stop.
    const std::string Alarm = [] {
        CWire W;
        W.U16(1).U16(0).U32(0x80000001).U32(3).U32(4).U8(2).Zeros(3).U32(5).U32(6).U32(7);
        return std::string(W.Data().begin(), W.Data().end());
    }();
    // clang-format off
    return {
        {"get", Starter<CGetFile>([](C& c, CGetFile* R) { c.SysFile_Get("system", true, R); }), 0x00, 10, Name("system", 1), {}, [Image] { return new CSsiPdu_Rsp_File(0, Image, D, 0); }, "file " + std::to_string(Image->Used())},
        {"get, general success", Starter<CGetFile>([](C& c, CGetFile* R) { c.SysFile_Get("system", false, R); }), 0x00, 10, Name("system", 0), {}, General(0), "result 4120000E"},
        {"put", Starter<CGeneral>([Image](C& c, CGeneral* R) { c.SysFile_Put(static_cast<CQmfProcBufOda*>(Image.Get())->ProcBufP(), true, R); }), 0x01, 10, Word(1), ImageBytes, General(0), "result 00000000"},
        {"uid", Starter<CUid>([](C& c, CUid* R) { c.SysFile_Uid("system", R); }), 0x05, 10, Name("system", 0), {}, [] { return new CSsiPdu_Rsp_Uid(9, D, 0); }, "uid 00000009"},
        {"uid, general success", Starter<CUid>([](C& c, CUid* R) { c.SysFile_Uid("system", R); }), 0x05, 10, Name("system", 0), {}, General(0), "result 4120000D"},
        {"lock", Starter<CGeneral>([](C& c, CGeneral* R) { c.SysFile_Lok("a", R); }), 0x02, 10, Name("a", 0), {}, General(SsiRc::FileLocked), "result 41200000"},
        {"file monitor", Starter<CGeneral>([](C& c, CGeneral* R) { c.SysFile_Monitor(true, R); }), 0x06, 10, Word(1), {}, General(0), "result 00000000"},
        {"alarm clear answered with a file", Starter<CGeneral>([](C& c, CGeneral* R) { c.Alarm_Clr(SsiAlarmKey{1, 2, 3}, R); }), 0x08, 10, CWire().U32(1).U32(2).U32(3), {}, [Image] { return new CSsiPdu_Rsp_File(0, Image, D, 0); }, "result 4120000D"},
        {"index", Starter<TValue<CSsiRspRx_GetCompIndex>>([](C& c, auto* R) { c.GetCompIndex(R); }), 0x13, 10, Word(0), {}, [] { return new CSsiPdu_Rsp_CompIndex(7u, D, 0); }, "value 00000000 7"},
        {"index answered with a compatibility number", Starter<TValue<CSsiRspRx_GetCompIndex>>([](C& c, auto* R) { c.GetCompIndex(R); }), 0x13, 10, Word(0), {}, [] { return new CSsiPdu_Rsp_CompatibilityNumber(7u, D, 0); }, "value 4120000D 0"},
        {"compatibility number, general success", Starter<TValue<CSsiRspRx_GetCompatibilityNumber>>([](C& c, auto* R) { c.GetCompatibilityNumber(R); }), 0x16, 10, Word(0), {}, General(0), "value 4120000D 0"},
        {"user group refused", Starter<TValue<CSsiRspRx_VerifyUserGroup>>([](C& c, auto* R) { c.VerifyUserGroup(R); }), 0x20, 10, Word(0), {}, General(Err), "value 41200001 0"},
        {"user group", Starter<TValue<CSsiRspRx_VerifyUserGroup>>([](C& c, auto* R) { c.VerifyUserGroup(R); }), 0x20, 10, Word(0), {}, [] { return new CSsiPdu_Rsp_UserGroup(15u, D, 0); }, "value 00000000 15"},
        {"alarms", Starter<CGetAlarm>([](C& c, CGetAlarm* R) { c.Alarm_Get(R); }), 0x0A, 10, Word(0), {}, [Alarm] { return new CSsiPdu_Rsp_General(0, Segment(Alarm), D, 0); }, "alarms 1 80000001"},
        {"alarms without data", Starter<CGetAlarm>([](C& c, CGetAlarm* R) { c.Alarm_Get(R); }), 0x0A, 10, Word(0), {}, General(0), "result 4120000E"},
        {"alarm test", Starter<CGeneral>([](C& c, CGeneral* R) { c.Alarm_Test(4, R); }), 0x14, 10, Word(4), {}, General(0), "result 00000000"},
        {"encrypt", Starter<CCrypt>([](C& c, CCrypt* R) { c.Encrypt(7, Segment("plain"), R); }), 0x0C, 10, Word(7), Bytes{'p', 'l', 'a', 'i', 'n'}, [] { return new CSsiPdu_Rsp_General(0, Segment("cipher"), D, 0); }, "data cipher"},
        {"decrypt refused", Starter<CCrypt>([](C& c, CCrypt* R) { c.Decrypt(2, Segment("cipher"), R); }), 0x0D, 120, Word(2), Bytes{'c', 'i', 'p', 'h', 'e', 'r'}, General(Err), "result 41200001"},
        {"challenge", Starter<CChallenge>([](C& c, CChallenge* R) { c.Challenge(Segment("nonce"), R); }), 0x0B, 10, Word(0), Bytes{'n', 'o', 'n', 'c', 'e'}, [] { return new CSsiPdu_Rsp_Challenge(0, Segment("answer"), D, 0); }, "data answer"},
        {"challenge refused", Starter<CChallenge>([](C& c, CChallenge* R) { c.Challenge(Segment("nonce"), R); }), 0x0B, 10, Word(0), Bytes{'n', 'o', 'n', 'c', 'e'}, General(SsiRc::ChallengeMismatch), "result 4120001C"},
        {"error text, result not looked at", Starter<CMessage>([](C& c, CMessage* R) { c.ErrorText(9, 1033, R); }), 0x0E, 120, CWire().U32(9).U32(1033), {}, [] { return new CSsiPdu_Rsp_General(Err, Segment("Nine"), D, 0); }, "text 00000000 Nine"},
        {"error text, wrong answer", Starter<CMessage>([](C& c, CMessage* R) { c.ErrorText(9, 1033, R); }), 0x0E, 120, CWire().U32(9).U32(1033), {}, [] { return new CSsiPdu_Rsp_Uid(1, D, 0); }, "text 00000000 Error Retrieval Failure: Unexpected Response"},
        {"error text without data", Starter<CMessage>([](C& c, CMessage* R) { c.ErrorText(9, 1033, R); }), 0x0E, 120, CWire().U32(9).U32(1033), {}, General(0), "text 00000000 Error Retrieval Failure: Message Not Received"},
        {"backup", Starter<CGeneral>([](C& c, CGeneral* R) { c.SystemBackup("/backups/b1", 0x8003FFFF, R); }), 0x11, 300, CWire().Text("/backups/b1", 1023).U8(0).U32(0x8003FFFF), {}, General(0), "result 00000000"},
        {"restore", Starter<CGeneral>([](C& c, CGeneral* R) { c.SystemRestore("/backups/b1", 6, R); }), 0x12, 300, CWire().Text("/backups/b1", 1023).U8(0).U32(6), {}, General(SsiRc::BackupBusy), "result 41200100"},
        {"shutdown", Starter<CGeneral>([](C& c, CGeneral* R) { c.SystemShutdown(3, R); }), 0x24, 10, Word(3), {}, General(0), "result 00000000"},
    };
    // clang-format on
}

TEST_F(SsiClientTest, EveryReceiverGetsOneCompletionFromTheAnswer)
{
    // Serial numbers start at 0 and rise by one with each request, so an extra or missing request
    // makes the check fail for the cases after it.
    uint32_t SerN = 0;
    for (const AsyncCase& C : SsiClientAsyncCases()) {
        SCOPED_TRACE(C.Name);
        // Taken before the request starts. The deadline must lie between this time plus the
        // lifetime and the time after arrival plus the lifetime, so a clock tick in between does
        // not fail the test.
        const uint32_t Before = Tri_CurrentTime();
        std::unique_ptr<COutcome> OutcomeP = C.Start(*ClientP);
        const QmTest::ParsedFrame Frame = Request(C.PduID);
        EXPECT_EQ(Frame.Head.SerN, SerN++);
        EXPECT_GE(Frame.Head.Deadline, Before + C.Lifetime);
        EXPECT_LE(Frame.Head.Deadline, Tri_CurrentTime() + C.Lifetime);
        EXPECT_TRUE(SameBytes(Frame.Body, C.Body));
        EXPECT_TRUE(SameBytes(Frame.Oda, C.Oda));
        TQmfRef<CTriPdu> AnswerP(C.Answer());
        // The answer carries the serial number of the request, which ties it to the waiting
        // receiver.
        ASSERT_TRUE(Peer.Send(*AnswerP, Frame.Head.SerN));
        EXPECT_EQ(OutcomeP->Wait(), C.Outcome);
        // Wait sees the first completion only; the count shows whether another one has come by
        // now.
        EXPECT_EQ(OutcomeP->Calls(), 1);
    }
    for (const char* Line :
         {"-> Req SysFile_Uid", "-> Req GetCompIndex", "-> Req GetCompatibilityNumber",
          "-> Req VerifyUserGroup", "-> Req SysFile_Monitor"})
        EXPECT_TRUE(SinkP->Logged("i", Line)) << Line;
}

TEST_F(SsiClientTest, ReceiverWithoutConnection)
{
    ClientP->Disconnect();
    // The request below must find the connection already gone, so the test first waits until the
    // client has reported the disconnect.
    ASSERT_TRUE(WaitFor([&] { return ClientP->Seen("disconnect 00000000"); }));
    CGeneral Pause(ClientP);
    ClientP->SystemPause(&Pause);
    // Even without a connection the failure is delivered through the receiver, so callers have one
    // place to handle it.
    EXPECT_EQ(Pause.Wait(), "result 41100606");
    TValue<CSsiRspRx_GetCompIndex> Index(ClientP);
    ClientP->GetCompIndex(&Index);
    // A value receiver gets the same code, with 0 as the value.
    EXPECT_EQ(Index.Wait(), "value 41100606 0");
}

class SsiClientFastTest : public SsiClientTest
{
protected:
    // The time-out has to arrive before COutcome::Wait gives up after ten seconds, so the base
    // fixture is given its own setting here.
    SsiClientFastTest() : SsiClientTest(10) {}
};

TEST_F(SsiClientFastTest, UnansweredRequestTimesOutAndALateAnswerIsDropped)
{
    // The receiver's name is what the log line for the time-out shows.
    CGeneral Pause(ClientP, "SystemPause");
    ClientP->SystemPause(&Pause);
    // Takes the request but sends no answer yet; its serial number is kept for the late one.
    const QmTest::ParsedFrame Frame = Request(0x22);
    EXPECT_EQ(Pause.Wait(), "result 41100006");
    EXPECT_TRUE(SinkP->Logged("w", "<- Rsp(0) SystemPause (Timeout)"));
    // By now the receiver has had its completion, so this answer belongs to no waiting request and
    // must not reach it.
    TQmfRef<CTriPdu> LateP(new CSsiPdu_Rsp_General(0, D, 0));
    ASSERT_TRUE(Peer.Send(*LateP, Frame.Head.SerN));

    // This form of GetCompIndex blocks until its answer is in, so it runs beside the test, which
    // meanwhile plays the server.
    auto Index = Async([&] {
        uint32_t I = 0;
        const uint32_t R = ClientP->GetCompIndex(&I);
        return Hex(R) + " " + std::to_string(I);
    });
    const QmTest::ParsedFrame Next = Request(0x13);
    Peer.Send(*TQmfRef<CTriPdu>(new CSsiPdu_Rsp_CompIndex(3u, D, 0)), Next.Head.SerN);
    EXPECT_EQ(Index.get(), "00000000 3") << "the client goes on after the late answer";
    // Checked last on purpose: the late answer was sent ahead of the index answer, so once the
    // index has arrived a wrongly delivered second completion would have been counted.
    EXPECT_EQ(Pause.Calls(), 1);
}

} // namespace
