// The system status client against the server kit: every operation with the request it sends
// and the result it reads, every operation refused by the server, the argument checks, backup
// and restore with their outcome events, and use after disposal.
#include "Qmf/CQmfCfgNode.h"
#include "Qmf/CQmfCfgValue.h"
#include "Qmf/QmfResultCodes.h"
#include "SsiFacadeFixture.h"
#include "Tavrin/CfgNode.h"
#include "Tavrin/CfgValue.h"
#include "Tavrin/GeneralException.h"
#include "Tavrin/PlatformExceptions.h"
#include "support/FacadeRaised.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

using namespace SsiFacadeTest;
using namespace Tavrin::QuillmorDotNet;

namespace {

// Drives a client through tables of calls and through longer scripted exchanges with a kit that
// plays the server. An operation row holds the call, the request text expected at the kit, the
// scripted answer and the result as text, and two parameterized tests run the same rows, once
// answered and once refused. The fixture holds the shared state: the client, the current answer,
// the recorded requests and a recorder that keeps raised events as text lines. An answer therefore
// has to be set before the request it is meant for, and event outcomes are waited for before the
// lists are read.
constexpr uint32_t AccessDenied = 0x41200013;

// A system file with one value, as the server would hold it.
TQmfRef<CQmfCfgFile> SmallFile()
{
    return CfgFromText("file system;\nversion 3;\nminreadgroup 0;\nminwritegroup 0;\n"
                       "dataversion 7;\nlicense 0;\n{\n    string motd=\"hello\";\n}\n");
}

std::string Motd(CfgFile& File)
{
    return File.Root()->GetValue("motd")->String();
}

std::string AlarmText(const SsiAlarmData& A)
{
    // The enums are cast to numbers, while the timestamps and the count are printed as returned,
    // so a wrongly signed value shows up in the text. An alarm with key 26/2/3, level 1, create
    // time 2, change time 3 and count 1 gives "26/2/3 L1 2 3 x1".
    return std::to_string(A.Key().Code()) + "/" + std::to_string(uint32_t(A.Key().Module())) + "/" +
           std::to_string(A.Key().Location()) + " L" + std::to_string(uint32_t(A.Level())) + " " +
           std::to_string(A.CreateTimestamp()) + " " + std::to_string(A.ChangeTimestamp()) + " x" +
           std::to_string(A.Count());
}

SsiAlarm TopBitAlarm()
{
    SsiAlarm A{};
    // Code, location, count and create time all have bit 31 set. A reader that passed through
    // int32_t would turn 0x80000001 into -2147483647 instead of 2147483649, and the expected text
    // would no longer match.
    A.Key = {0x80000001, 9, 0xFFFFFFFE};
    A.Level = 4;
    A.Count = 0x80000000;
    A.CreateTime = 0xF0000000;
    A.ChangeTime = 5;
    return A;
}

// One row serves both operation tests. The refusal test replaces Answer with its own and ignores
// Request and Result.
struct OperationCase
{
    // Also becomes the test name suffix, so it has to be unique in the table and made of letters
    // and digits.
    const char* Name;
    // Turns the result into text, so operations with different return types fit in one table.
    // Those that return nothing yield a fixed word, which shows that the call came back without
    // raising.
    std::function<std::string(SsiClient&)> Call;
    // The request the kit receives (see SeenRequest).
    std::string Request;
    AnswerFn Answer;
    std::string Result;
    // Whether a general answer with a failure code raises it (GetErrorText never raises).
    bool Raises = true;

    // GoogleTest finds this by argument lookup and prints the row's name instead of the raw bytes
    // of the struct.
    friend void PrintTo(const OperationCase& C, std::ostream* OutP) { *OutP << C.Name; }
};

class SsiOperations : public SsiFacade, public testing::WithParamInterface<OperationCase>
{
};

TEST_P(SsiOperations, SendTheirRequestAndReadTheAnswer)
{
    const OperationCase& C = GetParam();
    Answer(C.Answer);
    EXPECT_EQ(C.Call(*m_ClientP), C.Result);
    // Stops the test when the call sent nothing, since the lines below index the first request. It
    // also catches an operation that sends a second request.
    ASSERT_EQ(Requests().size(), 1u);
    // "oda[" ends an expectation whose data length is left to the encoder.
    const std::string Fields = Requests()[0].Fields;
    // Compares just the prefix, as for "01 v1 oda[", where the first ten characters count. back()
    // needs a non-empty Request, which holds for the rows below.
    if (C.Request.back() == '[')
        EXPECT_EQ(Fields.substr(0, C.Request.size()), C.Request);
    else
        EXPECT_EQ(Fields, C.Request);
}

TEST_P(SsiOperations, RaiseTheServersRefusal)
{
    const OperationCase& C = GetParam();
    // A general response stands in even for operations whose normal answer is of another type,
    // such as GetFile, so their readers have to take a bare failure code as well.
    Answer(AnswerGeneral(AccessDenied));
    // GetErrorText is what callers use to describe a failure, so it falls back to a fixed text on
    // refusal. The return skips the check for a raised code, which would fail here.
    if (!C.Raises) {
        EXPECT_EQ(C.Call(*m_ClientP), "Unable to retrieve error text.");
        return;
    }
    // Bit 31 of this code is clear, so signed and unsigned widening give the same number. The sign
    // extension of a code is tested with the restore outcome further down.
    EXPECT_EQ(QmTest::FailCodeOf([&] { C.Call(*m_ClientP); }), int64_t{AccessDenied});
}

// In the expected requests the values after "v" are hexadecimal: GetErrorText(0x41200001) shows as
// v41200001. Numeric results are decimal, so the index 0xFFFFFFFE has to come back as 4294967294
// and not as -2.
INSTANTIATE_TEST_SUITE_P(
    Cases, SsiOperations,
    testing::Values(
        OperationCase{"GetFileId",
                      [](SsiClient& C) { return std::to_string(C.GetFileId("system")); },
                      "05 system f0", AnswerUid(0x80000001), "2147483649"},
        OperationCase{"GetFile",
                      [](SsiClient& C) {
                          // The lock argument travels as the flag: true gives f1 here, and the row
                          // without the lock gives f0. The returned text checks name, data version
                          // and a value, so the whole image must have been decoded.
                          auto FileP = C.GetFile("system", true);
                          return FileP->Name() + " " + std::to_string(FileP->DataVersion()) + " " +
                                 Motd(*FileP);
                      },
                      "00 system f1", AnswerFile(SmallFile()), "system 7 hello"},
        OperationCase{"GetFileWithoutLock",
                      [](SsiClient& C) { return Motd(*C.GetFile("system", false)); },
                      "00 system f0", AnswerFile(SmallFile()), "hello"},
        OperationCase{"PutFile",
                      [](SsiClient& C) {
                          // The edited value is not compared here, because the expectation ends at
                          // "oda[". PutFileSendsTheFilesImage decodes what was sent.
                          CfgFile File("system");
                          File.Root()->AddValue("motd")->SetString("edited");
                          C.PutFile(&File, true);
                          return std::string("put");
                      },
                      "01 v1 oda[", AnswerGeneral(0), "put"},
        OperationCase{"LockFile",
                      [](SsiClient& C) {
                          C.LockFile("devices");
                          return std::string("ok");
                      },
                      "02 devices f0", AnswerGeneral(0), "ok"},
        OperationCase{"ReleaseFile",
                      [](SsiClient& C) {
                          C.ReleaseFile("devices");
                          return std::string("ok");
                      },
                      "03 devices f0", AnswerGeneral(0), "ok"},
        OperationCase{"DeleteFile",
                      [](SsiClient& C) {
                          C.DeleteFile("devices");
                          return std::string("ok");
                      },
                      "04 devices f0", AnswerGeneral(0), "ok"},
        OperationCase{"ClearAlarmTruncatesTo32Bits",
                      [](SsiClient& C) {
                          // The code needs 33 bits, and its low 32 bits, 80000001, are what the
                          // request carries. The location -2 goes out as FFFFFFFE.
                          C.ClearAlarm(AlarmKey(0x180000001, ModuleType::Gateway, -2));
                          return std::string("ok");
                      },
                      "08 key 80000001/9/FFFFFFFE", AnswerGeneral(0), "ok"},
        OperationCase{"GetCurrentAlarmsReadsUnsigned",
                      [](SsiClient& C) {
                          // Joining the alarms in order checks their sequence and number as well
                          // as their fields. Values read by this call stay unsigned, so the
                          // location 0xFFFFFFFE gives 4294967294, whereas alarm events widen the
                          // same fields with sign.
                          std::string Text;
                          for (const SsiAlarmData& A : C.GetCurrentAlarms())
                              Text += AlarmText(A) + ";";
                          return Text;
                      },
                      "0A v0", AnswerAlarms({TopBitAlarm(), SsiAlarm{{26, 2, 3}, 1, {}, 1, 2, 3}}),
                      "2147483649/9/4294967294 L4 4026531840 5 x2147483648;26/2/3 L1 2 3 x1;"},
        OperationCase{"SetTestAlarm",
                      [](SsiClient& C) {
                          C.SetTestAlarm(SsiAlarmLevel::Major);
                          return std::string("ok");
                      },
                      "14 v3", AnswerGeneral(0), "ok"},
        OperationCase{"GetComputerIndex",
                      [](SsiClient& C) { return std::to_string(C.GetComputerIndex()); }, "13 v0",
                      AnswerCompIndex(0xFFFFFFFE), "4294967294"},
        OperationCase{"GetCompatibilityNumber",
                      [](SsiClient& C) { return std::to_string(C.GetCompatibilityNumber()); },
                      "16 v0", AnswerCompatibility(2), "2"},
        OperationCase{
            "VerifyUserAccessGroup",
            [](SsiClient& C) { return std::to_string(uint32_t(C.VerifyUserAccessGroup())); },
            "20 v0", AnswerUserGroup(12), "12"},
        OperationCase{"ChangePasswordOf32Characters",
                      [](SsiClient& C) {
                          // 32 characters is the longest password accepted. The argument table
                          // below tries 33 and expects a refusal.
                          C.ChangePassword("old-pass", std::string(32, 'n'));
                          return std::string("ok");
                      },
                      "15 old-pass/" + std::string(32, 'n') + " f0", AnswerGeneral(0), "ok"},
        OperationCase{"GetErrorText", [](SsiClient& C) { return C.GetErrorText(0x41200001); },
                      "0E v41200001 v409", AnswerMessage("System file not found"),
                      "System file not found", false},
        OperationCase{"GetErrorTextCutTo127", [](SsiClient& C) { return C.GetErrorText(5); },
                      "0E v5 v409", AnswerMessage(std::string(200, 't')), std::string(127, 't'),
                      false},
        OperationCase{"SystemPause",
                      [](SsiClient& C) {
                          C.SystemPause();
                          return std::string("ok");
                      },
                      "22 v0", AnswerGeneral(0), "ok"},
        OperationCase{"SystemResume",
                      [](SsiClient& C) {
                          C.SystemResume();
                          return std::string("ok");
                      },
                      "23 v0", AnswerGeneral(0), "ok"},
        OperationCase{"FailBack",
                      [](SsiClient& C) {
                          C.FailBack();
                          return std::string("ok");
                      },
                      "21 v0", AnswerGeneral(0), "ok"},
        OperationCase{"MonitorFileEvents",
                      [](SsiClient& C) {
                          // The switch travels as a value: true gives v1 here, while the module
                          // row below passes false and expects v0.
                          C.MonitorFileEvents(true);
                          return std::string("ok");
                      },
                      "06 v1", AnswerGeneral(0), "ok"},
        OperationCase{"MonitorModuleEventsOff",
                      [](SsiClient& C) {
                          C.MonitorModuleEvents(false);
                          return std::string("ok");
                      },
                      "07 v0", AnswerGeneral(0), "ok"},
        OperationCase{"MonitorNewAlarmEvents",
                      [](SsiClient& C) {
                          C.MonitorNewAlarmEvents(true);
                          return std::string("ok");
                      },
                      "09 v1", AnswerGeneral(0), "ok"}),
    [](const testing::TestParamInfo<OperationCase>& I) { return std::string(I.param.Name); });

TEST_F(SsiFacade, PutFileSendsTheFilesImage)
{
    CfgFile File("devices");
    File.SetDataVersion(12);
    // The child is identified by name and number together, so the decoded tree has to be searched
    // with the same pair, "pager" and 4.
    File.Root()->AddChild("pager", 4)->AddValue("cap")->SetInt(80);
    m_ClientP->PutFile(&File, false);
    ASSERT_EQ(Requests().size(), 1u);
    const SeenRequest R = Requests()[0];
    EXPECT_EQ(R.Fields.substr(0, 10), "01 v0 oda[");
    // The remaining checks read the request's attached data, so there is nothing to decode without
    // it.
    ASSERT_TRUE(R.OdaP);
    // Decode takes a process buffer, so the attached bytes are copied into one of exactly the used
    // length.
    TQmfRef<CQmfProcBuf> BufP = CQmfProcBuf::Create(R.OdaP->Used());
    std::memcpy(BufP->DataP(), R.OdaP->DataP(), R.OdaP->Used());
    // Starts out from null and zeros, so the name "devices" and the version 12 checked below can
    // come from nowhere but the decoded image.
    TQmfRef<CQmfCfgFile> SentP = new CQmfCfgFile(nullptr, 0, 0, 0);
    SentP->Decode(BufP);
    EXPECT_STREQ(SentP->GetNameP(), "devices");
    EXPECT_EQ(SentP->GetDataVersion(), 12u);
    uint32_t Cap = 0;
    // Get returns 0 on success. Cap starts at 0, so the 80 must have been written by this call.
    ASSERT_EQ(SentP->Root()->GetChild("pager", 4)->GetValue("cap")->Get(&Cap), 0u);
    EXPECT_EQ(Cap, 80u);
}

TEST_F(SsiFacade, GetFileOfAnImageThatDoesNotDecodeRaisesItsCode)
{
    Answer([](CQmfPool* PoolP, CTriPdu&, CTriRspTx* RspP) {
        TQmfRef<CQmfProcBuf> JunkP = CQmfProcBuf::Create(64);
        std::memset(JunkP->DataP(), 0x5A, 64);
        TQmfRef<CSsiRspTx_GetFile> R = new CSsiRspTx_GetFile(TQmfRef<CQmfPool>(PoolP), RspP);
        // The result code is 0, so the server reports success and the failure has to come from
        // decoding the 64 filler bytes on the client. That is why the expected code is
        // InvalidImage.
        R->Respond(0, JunkP);
    });
    EXPECT_EQ(QmTest::FailCodeOf([&] { m_ClientP->GetFile("system", false); }),
              int64_t{QmfRc::InvalidImage});
}

struct ArgumentCase
{
    const char* Name;
    std::function<void(SsiClient&)> Call;
    const char* ParamName;
    const char* Message;
    // Selects which kind of argument error is expected: false in the rows that pass null, true in
    // those with a value that is too long or negative.
    bool OutOfRange;

    friend void PrintTo(const ArgumentCase& C, std::ostream* OutP) { *OutP << C.Name; }
};

class SsiArguments : public SsiFacade, public testing::WithParamInterface<ArgumentCase>
{
};

TEST_P(SsiArguments, AreRefusedBeforeAnythingIsSent)
{
    const ArgumentCase& C = GetParam();
    // The error has to name the parameter and carry the exact message, so a change to either text
    // breaks its row.
    QmTest::ExpectArgumentError([&] { C.Call(*m_ClientP); }, C.OutOfRange, C.ParamName, C.Message);
    // The server sees the next request first.
    Answer(AnswerCompIndex(1));
    EXPECT_EQ(m_ClientP->GetComputerIndex(), 1);
    // This one request belongs to GetComputerIndex. Had the refused call sent anything, there
    // would be two, and the first would not be "13 v0".
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].Fields, "13 v0");
}

// One character more than the longest password accepted.
const std::string Long33(33, 'p');

// The row with two null passwords expects oldPassword to be named, which fixes the order of the
// checks. The two rows with a long password pass a valid partner, so just one argument can be at
// fault.
INSTANTIATE_TEST_SUITE_P(
    Cases, SsiArguments,
    testing::Values(
        ArgumentCase{"GetFileId", [](SsiClient& C) { C.GetFileId(nullptr); }, "name",
                     "name cannot be null.", false},
        ArgumentCase{"GetFile", [](SsiClient& C) { C.GetFile(nullptr, true); }, "name",
                     "name cannot be null.", false},
        ArgumentCase{"PutFile", [](SsiClient& C) { C.PutFile(nullptr, true); }, "file",
                     "file cannot be null.", false},
        ArgumentCase{"LockFile", [](SsiClient& C) { C.LockFile(nullptr); }, "name",
                     "name cannot be null.", false},
        ArgumentCase{"ReleaseFile", [](SsiClient& C) { C.ReleaseFile(nullptr); }, "name",
                     "name cannot be null.", false},
        ArgumentCase{"DeleteFile", [](SsiClient& C) { C.DeleteFile(nullptr); }, "name",
                     "name cannot be null.", false},
        ArgumentCase{"ChangePasswordOldNull",
                     [](SsiClient& C) { C.ChangePassword(nullptr, nullptr); }, "oldPassword",
                     "oldPassword cannot be null.", false},
        ArgumentCase{"ChangePasswordNewNull", [](SsiClient& C) { C.ChangePassword("o", nullptr); },
                     "newPassword", "newPassword cannot be null.", false},
        ArgumentCase{"ChangePasswordOldLong", [](SsiClient& C) { C.ChangePassword(Long33, "n"); },
                     "oldPassword", "oldPassword must be 32 characters or less.", true},
        ArgumentCase{"ChangePasswordNewLong", [](SsiClient& C) { C.ChangePassword("o", Long33); },
                     "newPassword", "newPassword must be 32 characters or less.", true},
        ArgumentCase{"GetErrorTextNegative", [](SsiClient& C) { C.GetErrorText(-1); }, "errorCode",
                     "errorCode must be non-negative.", true},
        ArgumentCase{"BackupSystem", [](SsiClient& C) { C.BackupSystem(nullptr, ModuleMask::All); },
                     "uRL", "uRL cannot be null.", false},
        ArgumentCase{"RestoreSystem",
                     [](SsiClient& C) { C.RestoreSystem(nullptr, ModuleMask::Core); }, "uRL",
                     "uRL cannot be null.", false}),
    [](const testing::TestParamInfo<ArgumentCase>& I) { return std::string(I.param.Name); });

TEST_F(SsiFacade, BackupTwiceBeforeItsOutcomeIsRefusedAndAcceptedAfterIt)
{
    // Without an answer function the kit keeps the responses pending, so the backup stays in
    // progress until the test replies through Held().
    Answer(nullptr);
    m_ClientP->BackupSystem("/backups/one", ModuleMask::System | ModuleMask::Core);
    // BackupSystem returns without waiting for its outcome, so the request may not have reached
    // the kit yet.
    ASSERT_TRUE(WaitRequests(1));
    const auto Backup = QmTest::Raised<GeneralException>(
        [&] { m_ClientP->BackupSystem("/backups/two", ModuleMask::All); });
    EXPECT_EQ(Backup.Message(), "Response is already in progress.");
    // The code is 0 because the client itself refused the call and no server result was involved.
    EXPECT_EQ(Backup.FailCode(), 0);
    // A restore is a request of its own kind.
    m_ClientP->RestoreSystem("/backups/zero", ModuleMask::WCTP);
    ASSERT_TRUE(WaitRequests(2));
    EXPECT_EQ(QmTest::Raised<GeneralException>([&] {
                  m_ClientP->RestoreSystem("/backups/zero", ModuleMask::WCTP);
              }).Message(),
              "Restore is already in progress.");
    // Four calls were made and two requests arrived, so neither refused call reached the kit. The
    // module masks are shown in hexadecimal: System and Core together give v3.
    ASSERT_EQ(Requests().size(), 2u);
    EXPECT_EQ(Requests()[0].Fields, "11 /backups/one f0 v3");
    EXPECT_EQ(Requests()[1].Fields, "12 /backups/zero f0 v20000");

    // Held in order of arrival: index 0 is the backup and index 1 the restore. They can be
    // answered separately and in either order.
    const std::vector<TQmfRef<CTriRspTx>> Pending = Held();
    ASSERT_EQ(Pending.size(), 2u);
    ReplyGeneral(m_PoolP, Pending[0], QmfRc::BadUrl);
    // A failed outcome ends the backup just as a successful one does. The event must be seen
    // before the next BackupSystem, which could otherwise still be refused as in progress.
    ASSERT_TRUE(m_RaisedP->WaitFor("SystemBackupEvent " + std::to_string(QmfRc::BadUrl)));

    // Applies to requests that arrive from now on. The restore received earlier stays pending
    // until it is answered by hand below.
    Answer(AnswerGeneral(0));
    m_ClientP->BackupSystem("/backups/two", ModuleMask::All);
    ASSERT_TRUE(m_RaisedP->WaitFor("SystemBackupEvent 0"));
    ASSERT_EQ(Requests().size(), 3u);
    EXPECT_EQ(Requests()[2].Fields, "11 /backups/two f0 vFFFFFFFF");

    // The restore's outcome, a code with the top bit set, arrives sign-extended.
    ReplyGeneral(m_PoolP, Pending[1], 0xC1200013);
    // As a signed 32-bit number the code is -1054867437, and that is the text the recorder must
    // show.
    ASSERT_TRUE(m_RaisedP->WaitFor("SystemRestoreEvent " + std::to_string(int32_t(0xC1200013))));
    m_ClientP->RestoreSystem("/backups/two", ModuleMask::None);
    ASSERT_TRUE(m_RaisedP->WaitFor("SystemRestoreEvent 0"));
}

// Passes only if the client clears its in-progress mark before it raises the event. Otherwise the
// call inside the handler would be refused and the second outcome would not arrive.
TEST_F(SsiFacade, ABackupHandlerMayStartTheNextBackup)
{
    std::atomic<int> Started{0};
    m_ClientP->SystemBackupEvent.Add(
        [&](SsiClient& Sender, const std::shared_ptr<SsiClient::SystemBackupEventArgs>&) {
            // The postfix increment yields 0 for the first outcome alone, so the second one starts
            // nothing. Without this test every outcome would start another backup.
            if (Started++ == 0) Sender.BackupSystem("/backups/again", ModuleMask::Core);
        });
    m_ClientP->BackupSystem("/backups/first", ModuleMask::Core);
    ASSERT_TRUE(m_RaisedP->WaitCount(3)); // the connection and two outcomes
    EXPECT_EQ(m_RaisedP->Lines(), (std::vector<std::string>{"ConnectEvent", "SystemBackupEvent 0",
                                                            "SystemBackupEvent 0"}));
    ASSERT_EQ(Requests().size(), 2u);
    EXPECT_EQ(Requests()[1].Fields, "11 /backups/again f0 v2");
}

// A request made once the session has ended for want of a server says why in its error.
TEST_F(SsiFacade, ARequestWithoutAConnectionCarriesTheReasonItEnded)
{
    m_Kit.reset(); // the port closes: every attempt to resume is refused
    // Waits until the client has given up on the session, so the request below meets an ended
    // connection and not one still trying to resume.
    ASSERT_TRUE(m_RaisedP->WaitFor("DisconnectEvent"));
    const auto E = QmTest::Raised<GeneralException>([&] { m_ClientP->GetComputerIndex(); });
    EXPECT_EQ(E.FailCode(), int64_t{TriRc::NoConnection});
    // The search begins at the port, so the host text in front of it does not matter. The reason
    // must also be part of what(), for callers that log nothing else.
    EXPECT_NE(E.Reason().find(":50204: connect: Connection refused"), std::string::npos)
        << E.Reason();
    EXPECT_NE(std::string(E.what()).find(E.Reason()), std::string::npos) << E.what();
}

} // namespace
