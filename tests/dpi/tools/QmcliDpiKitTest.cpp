// qmcli dpi against the server kit, which keeps what adds send (see CRowStore): records made
// from options, files and the environment go out as the fields say, secrets are masked unless
// asked for and never printed from the command line, counts, swaps and refusals read as their
// answers, and all devices are read page by page with a progress line on a terminal.
#include "Qmf/QmfResultCodes.h"
#include "dpi/interface/DpiTestData.h"
#include "dpi/support/DpiFacadeFixture.h"
#include "support/FileText.h"
#include "support/TempDir.h"
#include "support/tools/ChildProcess.h"
#include "support/tools/QmcliRun.h"
#include "support/tools/QmsimChild.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

using namespace DpiFacadeTest;
using DpiTest::CltnWire;
using DpiTest::DeviceWire;

namespace {

// Runs the qmcli program as a child process against a server inside the test process and checks
// both ends: what the command printed and its exit code, and what the server received. A test
// first installs a handler with Answer and then calls Dpi, which takes its argument list from
// Command and its environment from Env. The server's captured requests pile up over the commands
// of one test, so LastData and Requests().back() speak of whichever command ran last. A new Answer
// changes the replies for the commands after it.
bool Contains(const std::string& Text, const std::string& Part)
{
    return Text.find(Part) != std::string::npos;
}

class QmcliDpiKit : public DpiFacade
{
protected:
    std::vector<std::string> Command(const std::vector<std::string>& Args, bool Json) const
    {
        // Connection options and --json go before the word dpi, while the subcommand and its own
        // options follow it.
        std::vector<std::string> All = {"-H", m_Address, "-m", "Core", "-u", "ops"};
        if (Json) All.push_back("--json");
        All.push_back("dpi");
        All.insert(All.end(), Args.begin(), Args.end());
        return All;
    }
    std::map<std::string, std::string> Env(const std::map<std::string, std::string>& More) const
    {
        std::map<std::string, std::string> All = SmallLogEnv;
        All["QUILLMOR_PASSWORD"] = "secret";
        // map::insert keeps a key that is already there, so More can add variables but cannot
        // replace the password or a SmallLogEnv entry.
        All.insert(More.begin(), More.end());
        return All;
    }
    QmcliResult Dpi(const std::vector<std::string>& Args, bool Json = false,
                    const std::map<std::string, std::string>& More = {}) const
    {
        QmcliRun Run;
        Run.Env = Env(More);
        Run.Dir = m_Dir.Path();
        return Run(Command(Args, Json));
    }
    QmTest::Bytes LastData() const
    {
        const std::vector<QmTest::SeenRequest> Seen = Requests();
        // Empty when no request has arrived. Call it straight after the command under test, since
        // a later read would become the newest request.
        return Seen.empty() ? QmTest::Bytes{} : QmTest::BytesOf(Seen.back().OdaP);
    }

    TempDir m_Dir;
};

TEST_F(QmcliDpiKit, RecordsAreAddedFromOptionsFilesAndTheEnvironmentAndReadBack)
{
    CRowStore Store;
    Answer(Store.Answer());
    const std::string PwFile = m_Dir.File("pw.txt");
    std::ofstream(PwFile) << "s3cret-pw\n";
    const QmcliResult Added =
        Dpi({"add-account", "--AccountId", "100", "--Name", "Acme", "--Password-file", PwFile});
    ASSERT_EQ(Added.ExitCode, 0) << Added.Err;
    EXPECT_EQ(Added.Out, "AddAccount: done\n");

    const nlohmann::json Account = Dpi({"get-account", "100"}, true).Json();
    EXPECT_EQ(Account["record"], "DpiAccount");
    EXPECT_EQ(Account["operation"], "GetAccount");
    // An ASSERT, because the next lines index rows[0] of a const document, which is undefined when
    // the array is empty.
    ASSERT_EQ(Account["rows"].size(), 1u);
    EXPECT_EQ(Account["rows"][0]["Name"], "Acme");
    EXPECT_EQ(Account["rows"][0]["Password"], "********");
    const QmcliResult Shown = Dpi({"get-account", "100", "--show-secrets"});
    EXPECT_TRUE(Contains(Shown.Out, "Password: s3cret-pw\n")) << Shown.Out;

    // A device from a record file, an option over it and a secret from the environment.
    const std::string Record = m_Dir.File("device.cfg");
    std::ofstream(Record) << "file device; version 1; license 0; dataversion 0; minreadgroup 0; "
                             "minwritegroup 0;\n{\nu32 DeviceId=7; string LastName=\"Jones\"; "
                             "string SerialNum=\"SN7\"; u32 IsAddr[0]=0x800003EF;\n"
                             "u32 RxpDevParam1=0x11223344;\n}\n";
    const QmcliResult Device = Dpi({"add-device", "--record", Record, "--LastName", "Smith"}, false,
                                   {{"QUILLMOR_DPI_OTAPRGPW", "3132"}});
    ASSERT_EQ(Device.ExitCode, 0) << Device.Err;
    // The expected record carries the option's Smith and not the file's Jones. The variable is
    // read as hex, so 3132 becomes the bytes 0x31 and 0x32, the '1' and '2' set below; the 4 in
    // the offsets steps over what precedes the record.
    QmTest::Bytes Expected = CltnWire(1, DeviceWire(7, "Smith"));
    Expected[4 + 216] = '1';
    Expected[4 + 217] = '2';
    EXPECT_TRUE(QmTest::SameBytes(LastData(), Expected));

    const QmcliResult Read = Dpi({"get-device", "7"});
    ASSERT_EQ(Read.ExitCode, 0) << Read.Err;
    // Numbers come out in decimal whatever the file used: 0x800003EF is 2147484655 and 0x11223344
    // is 287454020.
    EXPECT_EQ(Read.Out, "DeviceId: 7\nLastName: Smith\nSerialNum: SN7\nIsAddr: 2147484655\n"
                        "OtaPrgPw: ********\nRxpDevParam1: 287454020\n");
    // Both streams of the masked runs are searched. Shown is left out because it asked for the
    // secret.
    for (const QmcliResult* R : {&Added, &Device, &Read})
        EXPECT_FALSE(Contains(R->Out + R->Err, "s3cret") || Contains(R->Out + R->Err, "3132"));

    // Read into a record file, changed and put back; the secret stays out of the file unless
    // asked for.
    const std::string Saved = m_Dir.File("saved.cfg");
    const QmcliResult Wrote = Dpi({"get-device", "7", "-o", Saved});
    ASSERT_EQ(Wrote.ExitCode, 0) << Wrote.Err;
    EXPECT_EQ(Wrote.Out, "wrote " + Saved + "\n");
    EXPECT_FALSE(Contains(FileText(Saved), "OtaPrgPw"));
    ASSERT_EQ(Dpi({"put-device", "--record", Saved, "--LastName", "Brown"}).ExitCode, 0);
    // The saved file had no OtaPrgPw, so the record sent back lacks the two password bytes that
    // were patched into Expected above.
    EXPECT_TRUE(QmTest::SameBytes(LastData(), CltnWire(1, DeviceWire(7, "Brown"))));
    // Saved exists by now from the first read, so this run passes -f.
    ASSERT_EQ(Dpi({"get-device", "7", "-o", Saved, "-f", "--show-secrets"}).ExitCode, 0);
    EXPECT_TRUE(Contains(FileText(Saved), "OtaPrgPw")) << FileText(Saved);
}

TEST_F(QmcliDpiKit, CountsSwapsAndRefusalsReadAsTheirAnswers)
{
    // The number in a general answer is read by command: the get-num commands print it as a count,
    // while swap-devices and del-device take it as a result code, where 0 is Success.
    Answer(AnswerGeneral(12));
    EXPECT_EQ(Dpi({"get-num-devices"}).Out, "12\n");
    EXPECT_EQ(Dpi({"get-num-devices-for-acct", "100"}, true).Json()["count"], 12);
    Answer(AnswerGeneral(0));
    const nlohmann::json Swapped = Dpi({"swap-devices", "1", "0x2"}, true).Json();
    EXPECT_EQ(Swapped["result"]["name"], "Success");
    // Either number form is accepted: 0x2 on the command line arrives as 2.
    EXPECT_EQ(Requests().back().Fields, "6D v1 v2");
    Answer(AnswerRows(CltnWire(0, {})));
    EXPECT_EQ(Dpi({"get-device-from-serial", "SN7"}).Out, "no rows\n");
    EXPECT_EQ(Requests().back().Fields, "5C SN7 f0");
    // The leading 2 is the number of keys; 5 and 9 are the keys, printed one to a line.
    Answer(AnswerRows(QmTest::CWire().U32(2).U32(5).U32(9)));
    EXPECT_EQ(Dpi({"get-device-key-list"}).Out, "5\n9\n");

    Answer(AnswerGeneral(QmfRc::RowNotFound));
    const QmcliResult Refused = Dpi({"del-device", "9"});
    EXPECT_EQ(Refused.ExitCode, 1);
    EXPECT_TRUE(Contains(Refused.Err, "RowNotFound (0x41000500)")) << Refused.Err;
    EXPECT_EQ(Requests().back().Fields, "15 v9");
}

TEST_F(QmcliDpiKit, AllDevicesArePagedThroughTheCursor)
{
    // Pages of two devices until the fifth, then one of one.
    std::atomic<int> Pages{0};
    Answer([&Pages](CQmfPool* PoolP, CTriPdu& Request, CTriRspTx* RspP) {
        // 94 and 97 are 0x5E and 0x61, the page requests that Fields shows as 5E and 61. What
        // comes before them, 5D or 60, just gets a success.
        if (Request.PduID() != 94 && Request.PduID() != 97)
            return AnswerGeneral(0)(PoolP, Request, RspP);
        // Pages counts 0, 1, 2, so First is 1, 3, 5: devices 1 and 2, then 3 and 4, then 5 alone.
        // The last page is shorter than --page 2 and ends the listing, hence three page requests
        // and no fourth.
        const uint32_t First = 2 * uint32_t(Pages++) + 1;
        const QmTest::Bytes Rows =
            First < 5 ? CltnWire(2, QmTest::Cat(DeviceWire(First, "D"), DeviceWire(First + 1, "D")))
                      : CltnWire(1, DeviceWire(First, "D"));
        AnswerRows(Rows)(PoolP, Request, RspP);
    });
    const nlohmann::json Doc = Dpi({"devices", "--page", "2"}, true).Json();
    EXPECT_EQ(Doc["pageRequests"], 3);
    ASSERT_EQ(Doc["rows"].size(), 5u);
    EXPECT_EQ(Doc["rows"][4]["DeviceId"], 5);
    std::vector<std::string> Fields;
    for (const QmTest::SeenRequest& R : Requests())
        Fields.push_back(R.Fields);
    EXPECT_EQ(Fields, (std::vector<std::string>{"5D v0", "5E v2", "5E v2", "5E v2"}));

    // An account's devices, on a terminal: a progress line as the pages come.
    Pages = 0;
    // Started through CChildProcess and not Dpi because this run needs a terminal; Command and Env
    // still supply the same arguments and environment.
    CChildProcess Shown(QMCLI_PATH, Command({"devices", "--page", "2", "--account", "100"}, false),
                        ChildSetup{Env({}), {}, m_Dir.Path(), {}, true});
    ASSERT_EQ(Shown.Wait(), 0) << Shown.Out();
    // Four devices is the progress after two full pages. The terminal turns each \n into \r\n,
    // which the next check expects.
    EXPECT_TRUE(Contains(Shown.Out(), "dpi devices: reading devices, 4 devices, ")) << Shown.Out();
    EXPECT_TRUE(Contains(Shown.Out(), "DeviceId: 5\r\n")) << Shown.Out();
    // The first listing left requests 0 to 3, so this run starts at 4. Field values are in hex:
    // v64 is account 100.
    EXPECT_EQ(Requests()[4].Fields, "60 v64");
    EXPECT_EQ(Requests()[5].Fields, "61 v2");

    // A cursor that does not move ends the listing rather than reading for ever.
    Answer([](CQmfPool* PoolP, CTriPdu& Request, CTriRspTx* RspP) {
        // Each page request gets device 3 again. With --page 1 that is a full page, so a short
        // page cannot end the listing; the repeated first device has to.
        AnswerRows(Request.PduID() == 94 ? CltnWire(1, DeviceWire(3, "D"))
                                         : CltnWire(0, {}))(PoolP, Request, RspP);
    });
    const QmcliResult Stuck = Dpi({"devices", "--page", "1"});
    EXPECT_EQ(Stuck.ExitCode, 1);
    EXPECT_TRUE(Contains(Stuck.Err, "cursor does not move: device 3 came first twice"))
        << Stuck.Err;
}

} // namespace
