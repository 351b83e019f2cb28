// Synchronous system status requests against a scripted server: the exact request sent, its
// deadline and transaction name, and the result read from answers of each kind and of wrong
// kinds.
#include "Interface/SsiPdu.h"
#include "Interface/SsiResultCodes.h"
#include "Interface/SsiSysFileImage.h"
#include "Qmf/CQmfCfgValue.h"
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

// "41200001" for a failure, "00000000 <value>" for a success.
std::string Outcome(uint32_t Result, const std::string& Value)
{
    // A failure leaves the value out, so callers may pass whatever their output holds without
    // looking at the result first.
    return Result ? Hex(Result) : Hex(0) + " " + Value;
}

// The body of the system file requests that name a file: 63 bytes of text and one flag byte, 64 in
// all.
Bytes Name(const std::string& S, uint8_t Flag)
{
    return CWire().Text(S, 63).U8(Flag);
}

Bytes Word(uint32_t V)
{
    return CWire().U32(V);
}

// Reads the value "Name" of the node "computer" 4. A null file gives "(no name)" instead of a
// crash, which the table relies on: its calls work out this text before Outcome looks at the
// result, also when no file came back.
std::string HostName(CQmfCfgFile* FileP)
{
    CQmfCfgNode* NodeP = FileP ? FileP->Root()->GetChild("computer", 4) : nullptr;
    const char* NameP = nullptr;
    if (!NodeP || !NodeP->GetValue("Name") || NodeP->GetValue("Name")->Get(&NameP) != 0)
        return "(no name)";
    return NameP;
}

// Encodes the file with the interface's own encoder and copies the bytes out, so that they stay
// valid after the image is released. The put case compares the data sent with them.
Bytes ImageBytes(CQmfCfgFile* FileP)
{
    TQmfRef<CTriOda> ImageP;
    EXPECT_EQ(SsiEncodeSysFile(FileP, &ImageP), 0u);
    return Bytes(ImageP->DataP(), ImageP->DataP() + ImageP->Used());
}

// Count and Alarms are separate so that the head can disagree with the data: (3, 1, 2) announces
// three alarms and carries two, 60 bytes. The string is built from a range because the data
// contains zero bytes, which would end a C string early.
std::string AlarmSummary(uint16_t Count, uint32_t Code, size_t Alarms)
{
    CWire W;
    W.U16(Count).U16(0);
    for (size_t i = 0; i < Alarms; ++i)
        W.U32(Code).U32(3).U32(4).U8(2).Zeros(3).U32(5).U32(6).U32(7);
    return std::string(W.Data().begin(), W.Data().end());
}

// One row of the table: the call to make, the request it must put on the wire, the answer to send
// back and the text the call must then yield.
struct SyncCase
{
    const char* Name;
    // Runs one request and turns its result and output into text, so that calls with different
    // outputs can share one table.
    std::function<std::string(CSsiClient&)> Call;
    uint16_t PduID;
    // Added to Tri_CurrentTime() to get the deadline expected in the request's header: 10 for most
    // rows, 120 for the error text.
    uint32_t Lifetime;
    Bytes Body;
    Bytes Oda;
    // Makes the answer only when its row is run. The caller takes over the new PDU by putting it
    // in a TQmfRef.
    std::function<CTriPdu*()> Answer;
    std::string Outcome;
    // The name expected in the log line that reports the answer.
    const char* TxName;
};

// Runs a request with a single number as its output. The number starts as 0xDEAD, and a failed
// call that changed it gets " written" appended: "41200001 written" then differs from the expected
// "41200001", so each refusal also checks that the output was left alone.
std::string ValueCall(uint32_t (CSsiClient::*Op)(uint32_t*), CSsiClient& C)
{
    uint32_t Value = 0xDEAD;
    const uint32_t Result = (C.*Op)(&Value);
    return Outcome(Result, std::to_string(Value)) + (Result && Value != 0xDEAD ? " written" : "");
}

// The rows cover how a result is chosen. A general answer with a code passes that code on. One
// with 0 is a success for calls without output, but 4120000D where a number is expected and
// 4120000E where a file is. A result code in a file answer wins over the file that comes with it.
// An index request also takes a compatibility number as its answer, while the reverse pairing is
// not covered.
std::vector<SyncCase> SsiClientSyncCases()
{
    using C = CSsiClient;
    auto Index = [](C& c) { return ValueCall(&C::GetCompIndex, c); };
    auto Compat = [](C& c) { return ValueCall(&C::GetCompatibilityNumber, c); };
    auto Group = [](C& c) { return ValueCall(&C::VerifyUserGroup, c); };
    // For calls without an output: success reads "00000000 done". The rows capture this by copy,
    // as they are run after this function has returned.
    auto Plain = [](uint32_t R) { return Outcome(R, "done"); };
    auto General = [](uint32_t Result) {
        // Result is captured by value because the returned function is called long after this
        // parameter is gone.
        return [Result] { return new CSsiPdu_Rsp_General(Result, D, 0); };
    };
    // Three different words, so that a mix-up in the order of the key's fields shows in the
    // request body. The alarm clear row holds a copy of it.
    const SsiAlarmKey Key{0x80000001, 3, 0x01020304};
    // clang-format off
    return {
        {"index answered with a compatibility number", Index, 0x13, 10, Word(0), {}, [] { return new CSsiPdu_Rsp_CompatibilityNumber(9u, D, 0); }, "00000000 9", "GetCompIndex"},
        {"index", Index, 0x13, 10, Word(0), {}, [] { return new CSsiPdu_Rsp_CompIndex(0x80000007u, D, 0); }, "00000000 2147483655", "GetCompIndex"},
        {"index refused", Index, 0x13, 10, Word(0), {}, General(Err), "41200001", "GetCompIndex"},
        {"compatibility number, general success", Compat, 0x16, 10, Word(0), {}, General(0), "4120000D", "GetCompatibilityNumber"},
        {"compatibility number, file answer", Compat, 0x16, 10, Word(0), {}, [] { return new CSsiPdu_Rsp_File(0, ImageOda(), D, 0); }, "4120000D", "GetCompatibilityNumber"},
        {"user group", Group, 0x20, 10, Word(0), {}, [] { return new CSsiPdu_Rsp_UserGroup(12u, D, 0); }, "00000000 12", "VerifyUserGroup"},
        {"uid", [](C& c) { uint32_t U = 0; const uint32_t R = c.SysFile_Uid("system", &U); return Outcome(R, Hex(U)); }, 0x05, 10, Name("system", 0), {}, [] { return new CSsiPdu_Rsp_Uid(0x80000005, D, 0); }, "00000000 80000005", "SysFile_Uid"},
        {"lock", [=](C& c) { return Plain(c.SysFile_Lok("computers")); }, 0x02, 10, Name("computers", 0), {}, General(0), "00000000 done", "SysFile_Lok"},
        {"release refused", [=](C& c) { return Plain(c.SysFile_Rel("computers")); }, 0x03, 10, Name("computers", 0), {}, General(SsiRc::FileNotLocked), "41200002", "SysFile_Rel"},
        {"delete answered with a uid", [=](C& c) { return Plain(c.SysFile_Del("old")); }, 0x04, 10, Name("old", 0), {}, [] { return new CSsiPdu_Rsp_Uid(1, D, 0); }, "4120000D", "SysFile_Del"},
        {"file monitor", [=](C& c) { return Plain(c.SysFile_Monitor(true)); }, 0x06, 10, Word(1), {}, General(0), "00000000 done", "SysFile_Monitor"},
        {"module monitor", [=](C& c) { return Plain(c.Module_Monitor(false)); }, 0x07, 10, Word(0), {}, General(0), "00000000 done", "Module_Monitor"},
        {"alarm monitor", [=](C& c) { return Plain(c.Alarm_Monitor(true)); }, 0x09, 10, Word(1), {}, General(0), "00000000 done", "Alarm_Monitor"},
        {"alarm clear", [=](C& c) { return Plain(c.Alarm_Clr(Key)); }, 0x08, 10, CWire().U32(0x80000001).U32(3).U32(0x01020304), {}, General(SsiRc::AlarmNotFound), "41200006", "Alarm_Clr"},
        {"alarm test", [=](C& c) { return Plain(c.Alarm_Test(3)); }, 0x14, 10, Word(3), {}, General(0), "00000000 done", "Alarm_Test"},
        {"password", [=](C& c) { return Plain(c.ChangePW("old pw", "new pw")); }, 0x15, 10, CWire().Text("old pw", 63).Text("new pw", 63).U8(0).U8(0), {}, General(SsiRc::InvalidLogin), "41200014", "ChangePW"},
        {"pause", [=](C& c) { return Plain(c.SystemPause()); }, 0x22, 10, Word(0), {}, General(0), "00000000 done", "SystemPause"},
        {"resume answered with an index", [=](C& c) { return Plain(c.SystemResume()); }, 0x23, 10, Word(0), {}, [] { return new CSsiPdu_Rsp_CompIndex(1u, D, 0); }, "4120000D", "SystemResume"},
        {"shutdown", [=](C& c) { return Plain(c.SystemShutdown(2)); }, 0x24, 10, Word(2), {}, General(0), "00000000 done", "SystemShutdown"},
        {"failback", [=](C& c) { return Plain(c.Failback()); }, 0x21, 10, Word(0), {}, General(SsiRc::FallbackNotReady), "41200020", "Failback"},
        {"force transfer", [=](C& c) { return Plain(c.ForceTransfer()); }, 0x26, 10, Word(0), {}, General(0), "00000000 done", "ForceTransfer"},
        {"GPS reset", [=](C& c) { return Plain(c.GpsFactoryReset()); }, 0x25, 10, Word(0), {}, General(0), "00000000 done", "GpsFactoryReset"},
        {"error text", [](C& c) { char T[128]; const bool Ok = c.ErrorText(0x41200013, 1033, T, sizeof T); return std::string(Ok ? "true " : "false ") + T; }, 0x0E, 120, CWire().U32(0x41200013).U32(1033), {}, [] { return new CSsiPdu_Rsp_General(0, Segment("Access denied"), D, 0); }, "true Access denied", "ErrorText"},
        {"error text refused", [](C& c) { char T[128]; const bool Ok = c.ErrorText(7, 1033, T, sizeof T); return std::string(Ok ? "true " : "false ") + T; }, 0x0E, 120, CWire().U32(7).U32(1033), {}, [] { return new CSsiPdu_Rsp_General(Err, Segment("text"), D, 0); }, "false Unable to retrieve error text.", "ErrorText"},
        {"get, general success", [](C& c) { TQmfRef<CQmfCfgFile> F; const uint32_t R = c.SysFile_Get("system", true, &F); return Outcome(R, HostName(F)); }, 0x00, 10, Name("system", 1), {}, General(0), "4120000E", "SysFile_Get"},
        {"get", [](C& c) { TQmfRef<CQmfCfgFile> F; const uint32_t R = c.SysFile_Get("system", false, &F); return Outcome(R, HostName(F)); }, 0x00, 10, Name("system", 0), {}, [] { return new CSsiPdu_Rsp_File(0, ImageOda(), D, 0); }, "00000000 host-a", "SysFile_Get"},
        {"get, file answer refusing", [](C& c) { TQmfRef<CQmfCfgFile> F; const uint32_t R = c.SysFile_Get("system", false, &F); return Outcome(R, HostName(F)); }, 0x00, 10, Name("system", 0), {}, [] { return new CSsiPdu_Rsp_File(SsiRc::FileLocked, ImageOda(), D, 0); }, "41200000", "SysFile_Get"},
        {"put", [](C& c) { return Outcome(c.SysFile_Put(SystemFile(), true), "put"); }, 0x01, 10, Word(1), ImageBytes(SystemFile()), General(0), "00000000 put", "SysFile_Put"},
        {"alarms", [](C& c) { TQmfRef<CSsiAlarmSummary> S; const uint32_t R = c.Alarm_Get(&S); return Outcome(R, S ? std::to_string(S->AlarmCount()) + " " + Hex(S->AlarmP(0)->Key.Code) : ""); }, 0x0A, 10, Word(0), {}, [] { return new CSsiPdu_Rsp_General(0, Segment(AlarmSummary(1, 0x80000001, 1)), D, 0); }, "00000000 1 80000001", "Alarm_Get"},
        {"alarms, count beyond the data", [](C& c) { TQmfRef<CSsiAlarmSummary> S; return Outcome(c.Alarm_Get(&S), ""); }, 0x0A, 10, Word(0), {}, [] { return new CSsiPdu_Rsp_General(0, Segment(AlarmSummary(3, 1, 2)), D, 0); }, "4120000E", "Alarm_Get"},
    };
    // clang-format on
}

TEST_F(SsiClientTest, LogsInWithTheInterfaceConfiguration)
{
    EXPECT_EQ(Login.Tag[0], 0x2B);
    EXPECT_EQ(Login.Tag[1], 0xA7);
    // The tag travels low byte first: 0x2B + 0xA7 * 256 = 43 + 42752 = 42795.
    EXPECT_EQ(Login.Tag[0] | Login.Tag[1] << 8, 42795);
    EXPECT_EQ(Login.Version, 0u);
    EXPECT_EQ(Login.MaxPend, 10u);
    EXPECT_STREQ(Login.AccountId, "operator");
    EXPECT_STREQ(Login.Password, "secret");
    // These values are read from the client class's static configuration, not from the login
    // frame, which carries none of the timeouts.
    const TriConfig& Config = CSsiClient::_SsiConfig;
    EXPECT_EQ(Config.ConnectTimeoutMs, 10000u);
    EXPECT_EQ(Config.Spare1, 4u);
    EXPECT_EQ(Config.ReconnectAttempts, 4u);
    EXPECT_EQ(Config.LoginTimeoutMs, 5000u);
    EXPECT_EQ(Config.BreakHoldMs, 5000u);
    EXPECT_EQ(Config.Spare2, 2u);
    EXPECT_STREQ(Config.NameP, "ssi");
    EXPECT_EQ(ClientP->PoolP()->Name(), std::string("Ssi Client"));
}

TEST_F(SsiClientTest, EveryRequestSendsItsPduAndReadsItsAnswer)
{
    // Each row sends exactly one request on the same connection, so the row's position is also its
    // serial number. A row that sent a second request would upset the rows after it.
    uint32_t SerN = 0;
    for (const SyncCase& C : SsiClientSyncCases()) {
        SCOPED_TRACE(C.Name);
        // The clock is read before the call and again once the request has arrived, which brackets
        // the moment the deadline was set. With readings of 500 and 501 and a lifetime of 10, the
        // deadline may be 510 or 511.
        const uint32_t Before = Tri_CurrentTime();
        // The call blocks until its answer comes, so it runs on another thread while this one
        // plays the server.
        auto Result = Async([&] { return C.Call(*ClientP); });
        const QmTest::ParsedFrame Frame = Request(C.PduID);
        const uint32_t After = Tri_CurrentTime();
        EXPECT_EQ(Frame.Head.SerN, SerN);
        EXPECT_GE(Frame.Head.Deadline, Before + C.Lifetime);
        EXPECT_LE(Frame.Head.Deadline, After + C.Lifetime);
        EXPECT_TRUE(SameBytes(Frame.Body, C.Body));
        EXPECT_TRUE(SameBytes(Frame.Oda, C.Oda));
        TQmfRef<CTriPdu> AnswerP(C.Answer());
        // The answer must carry the number of the request, which is how the client finds the call
        // that waits for it.
        ASSERT_TRUE(Peer.Send(*AnswerP, Frame.Head.SerN));
        // get() has no time limit of its own, so the result is first given ten seconds to become
        // ready.
        ASSERT_EQ(Result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(Result.get(), C.Outcome);
        // "Success" here means that an answer arrived. The line is the same for the rows whose
        // answer carries a refusal; that code shows only in the call's result.
        EXPECT_TRUE(
            SinkP->Logged("i", "<- Rsp(" + std::to_string(SerN) + ") " + C.TxName + " (Success)"));
        ++SerN;
    }
}

TEST_F(SsiClientTest, RequestsWithLogLines)
{
    auto Index = Async([&] {
        uint32_t I = 0;
        return ClientP->GetCompIndex(&I);
    });
    // Request(0x13) is evaluated as an argument, so the request has been read from the connection
    // before the answer goes out under its number.
    Peer.Send(*TQmfRef<CTriPdu>(new CSsiPdu_Rsp_CompIndex(7u, D, 0)), Request(0x13).Head.SerN);
    EXPECT_EQ(Index.get(), 0u);
    auto Uid = Async([&] {
        uint32_t U = 0;
        return ClientP->SysFile_Uid("system", &U);
    });
    // A refusal leaves U at the 0 it started with, which is why the log line expected below ends
    // in Uid=00000000.
    Peer.Send(*TQmfRef<CTriPdu>(new CSsiPdu_Rsp_General(Err, D, 0)), Request(0x05).Head.SerN);
    EXPECT_EQ(Uid.get(), Err);
    auto Pause = Async([&] { return ClientP->SystemPause(); });
    Peer.Send(*TQmfRef<CTriPdu>(new CSsiPdu_Rsp_General(0, D, 0)), Request(0x22).Head.SerN);
    EXPECT_EQ(Pause.get(), 0u);
    auto Compat = Async([&] {
        uint32_t N = 0;
        return ClientP->GetCompatibilityNumber(&N);
    });
    Peer.Send(*TQmfRef<CTriPdu>(new CSsiPdu_Rsp_CompatibilityNumber(0x1234u, D, 0)),
              Request(0x16).Head.SerN);
    EXPECT_EQ(Compat.get(), 0u);

    // Numbers are logged as eight hex digits, so 0x1234 reads 00001234. Requests without arguments
    // keep the blank after their name, and the comparison includes it.
    for (const char* Line :
         {"-> Req GetCompIndex ", "<- Rsp GetCompIndex (00000000 Index=00000007)",
          "-> Req SysFile_Uid (system)", "<- Rsp SysFile_Uid (41200001 Uid=00000000)",
          "-> Req SystemPause ", "<- Rsp SystemPause (00000000)", "-> Req GetCompatibilityNumber ",
          "<- Rsp GetCompatibilityNumber (00000000 CompatibilityNumber=00001234)"})
        EXPECT_TRUE(SinkP->Logged("i", Line)) << Line;
}

TEST_F(SsiClientTest, OutOfLineDataOnAnAnswerThatTakesNoneEndsTheConnection)
{
    auto Uid = Async([&] {
        uint32_t U = 0;
        return ClientP->SysFile_Uid("system", &U);
    });
    TQmfRef<CTriPdu> AnswerP(new CSsiPdu_Rsp_Uid(5, D, 0));
    // The data is ten bytes long, the OdaLen in the log line below; PduID 16516 is 0x4084, the uid
    // answer.
    AnswerP->Attach(Segment("unexpected"), false);
    Peer.Send(*AnswerP, Request(0x05).Head.SerN);
    // The waiting call is released with SessionEnded and does not get the uid 5, although the
    // answer's body was in order.
    EXPECT_EQ(Uid.get(), TriRc::SessionEnded);
    // The disconnect reports 41100008, while the log line names the cause for this PDU, 4110000B.
    EXPECT_TRUE(WaitFor([&] { return ClientP->Seen("disconnect 41100008"); }));
    EXPECT_TRUE(
        SinkP->Logged("e", "<- Error 4110000B allocating PDU (PduID=16516, PduLen=4, OdaLen=10)"));
}

TEST_F(SsiClientTest, FileAnswerWithoutDataEndsTheConnection)
{
    auto Get = Async([&] {
        TQmfRef<CQmfCfgFile> F;
        return ClientP->SysFile_Get("system", false, &F);
    });
    // A file answer must bring data, even with result 0. Without it the PDU is refused while being
    // read and the session ends, unlike a general success to the same request, which only fails
    // that call with 4120000E.
    Peer.Send(*TQmfRef<CTriPdu>(new CSsiPdu_Rsp_File(0, D, 0)), Request(0x00).Head.SerN);
    EXPECT_EQ(Get.get(), TriRc::SessionEnded);
    EXPECT_TRUE(
        SinkP->Logged("e", "<- Error 41100600 allocating PDU (PduID=16515, PduLen=4, OdaLen=0)"));
}

TEST_F(SsiClientTest, UnknownAnswerIsAnUnexpectedResponse)
{
    auto Pause = Async([&] { return ClientP->SystemPause(); });
    // The frame below is written by hand and has to carry this number, or the answer would not be
    // matched to the waiting call.
    const uint32_t SerN = Request(0x22).Head.SerN;
    // An answer kind the interface does not have, with a body of its own.
    const Bytes Frame = CWire()
                            .U8(0xF7)
                            .U8(0x40)
                            .U16(0x4085)
                            .U16(6)
                            .U16(0)
                            .U32(0)
                            .U32(SerN)
                            .U32(0)
                            .U32(0)
                            .Raw(Bytes{1, 2, 3, 4, 5, 6})
                            .Zeros(2);
    // The body of six bytes is followed by two zero bytes, which pad it to a multiple of four.
    ASSERT_TRUE(Peer.Send(Frame));
    EXPECT_EQ(Pause.get(), SsiRc::UnexpectedResponse);
    // An unknown kind of answer fails one request only, whereas a known kind that breaks its data
    // rules ends the session.
    EXPECT_EQ(ClientP->State(), TriClientState_Connected) << "the connection stays";
}

TEST_F(SsiClientTest, RequestWithoutConnection)
{
    ClientP->Disconnect();
    // The disconnect has to be complete before the next request, which could otherwise still find
    // a connection.
    ASSERT_TRUE(WaitFor([&] { return ClientP->Seen("disconnect 00000000"); }));
    EXPECT_EQ(ClientP->SystemPause(), TriRc::NoConnection);
    uint32_t Index = 0xDEAD;
    EXPECT_EQ(ClientP->GetCompIndex(&Index), TriRc::NoConnection);
    EXPECT_EQ(Index, 0xDEADu) << "outputs are written on success only";
}

} // namespace

namespace {

// A receiver for the asynchronous form of a request. It keeps each result in order, so a test can
// check how often it was called as well as with what.
class CRecordResult : public CSsiRspRx_General
{
public:
    using CSsiRspRx_General::CSsiRspRx_General;
    void Reply(uint32_t R) override { Results.push_back(R); }
    std::vector<uint32_t> Results;
};

TEST(CSsiClient, RequestsFromAnExhaustedPoolFailAtOnce)
{
    // No server is involved and both log sinks are null. The requests still report MemAllocFail
    // and not NoConnection, so the lack of memory is noticed first.
    TQmfRef<SsiTest::CTestClient> ClientP(
        new SsiTest::CTestClient(16u, TQmfRef<CQmfLogSink>(), TQmfRef<CQmfLogSink>()));
    EXPECT_EQ(ClientP->PoolP()->Name(), std::string("Ssi Client"));
    EXPECT_EQ(ClientP->SystemPause(), QmfRc::MemAllocFail);
    // A recognisable start value: it must survive the failed call.
    uint32_t Index = 7;
    EXPECT_EQ(ClientP->GetCompIndex(&Index), QmfRc::MemAllocFail);
    EXPECT_EQ(Index, 7u);
    TQmfRef<CQmfCfgFile> FileP;
    EXPECT_EQ(ClientP->SysFile_Get("system", false, &FileP), QmfRc::MemAllocFail);
    CRecordResult Receiver(ClientP, "SystemResume");
    // Results is read right after this call without waiting, so the failure must be delivered
    // before SystemResume returns, and exactly once.
    ClientP->SystemResume(&Receiver);
    EXPECT_EQ(Receiver.Results, std::vector<uint32_t>{QmfRc::MemAllocFail});
}

} // namespace
