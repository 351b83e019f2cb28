// The simulator's messaging service, driven by the native client: locations and aliases from the
// device table, what belongs to a session (SIF binds, decoding, application id, cookies), and the
// control socket's inject command.
#include "CmiSimFixture.h"
#include "Interface/CmiResultCodes.h"
#include "cmi/interface/CmiTestData.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace CmiSim;
using CmiTest::Hex;

namespace {

// Gives the five figures as text, or the result code in hex if the call fails, so that a table row
// needs one string for either outcome. Device 1001 reads "51.5072 -0.1276 35 10 5".
std::string Location(CCmiClient& Client, uint32_t PAddr)
{
    CmiLocation L{};
    const uint32_t Result = Client.WRU(PAddr, &L);
    if (Result) return Hex(Result);
    char Text[128];
    // %g drops trailing zeros, which is why an elevation of 35 prints as "35" and the expected
    // strings stay short.
    std::snprintf(Text, sizeof Text, "%g %g %g %u %u", L.Latitude, L.Longitude, L.Elevation,
                  L.LocationError, L.ElevationError);
    return Text;
}

// Returns the alias text, or the failure code in hex, in the same way as Location.
std::string AliasOfDevice(CCmiClient& Client, uint32_t PAddr)
{
    CmiAlias Alias{};
    const uint32_t Result = Client.GetDeviceAlias(PAddr, &Alias);
    return Result ? Hex(Result) : std::string(Alias.View());
}

// Flattens the record into type, address and device count, then the members after a colon, then
// the choices in brackets: "1 1002 1: 1002 Bob Baker; [Yes] [No] [Later]".
std::string AliasInfo(CCmiClient& Client, const char* AliasP)
{
    CmiAlias Alias{};
    Alias.Set(AliasP);
    TQmfRef<CmiAliasData> DataP;
    const uint32_t Result = Client.GetAliasInfo(Alias, &DataP);
    // DataP is used only past this point, once the call has succeeded.
    if (Result) return Hex(Result);
    std::string Text = std::to_string(DataP->GetAliasType()) + " " +
                       std::to_string(DataP->GetAddress()) + " " +
                       std::to_string(DataP->GetMsgDeviceCount()) + ":";
    // A group yields one entry per member, so oncall lists 1001, 1002 and 1003, while a single
    // device lists itself.
    for (uint32_t i = 0; i < DataP->GetAliasRecCount(); ++i) {
        CmiAliasData::AliasData Rec{};
        DataP->GetAliasRec(i, &Rec);
        Text += " " + std::to_string(Rec.Address) + " " + std::string(Rec.FirstNameView()) + " " +
                std::string(Rec.LastNameView()) + ";";
    }
    for (uint32_t i = 0; i < DataP->GetCustomMCRCount(); ++i)
        Text += " [" + std::string(DataP->GetCustomMCR(i)) + "]";
    return Text;
}

// Every kind of the schedule applies to no message.
std::string QuietSchedule()
{
    std::string Text = "file schedule; version 1; license 0; dataversion 0; minreadgroup 0; "
                       "minwritegroup 0;\n{\n";
    // Zero percent turns each kind off, so that a message submitted under this schedule brings no
    // lines of its own and those a test sees come from inject.
    for (const char* NameP : {"delivered", "read", "status", "mcr", "longrsp", "cannedrsp",
                              "grouprsp", "servicelevel", "aliaschanged", "datachanged"})
        Text += std::string("    node ") + NameP + " { u32 percent=0; }\n";
    return Text + "}\n";
}

using CmiServiceSessions = CmiSimTest;

// Location and alias are looked up apart: 1003, 1004, 2001 and 5001 have an alias but each gives
// an error for its location. Address 7 is in no table row and fails both.
TEST_F(CmiServiceSessions, LocationsAndAliasesComeFromTheDeviceTable)
{
    auto ClientP = Connect();
    ASSERT_TRUE(ClientP);
    struct Case
    {
        uint32_t PAddr;
        std::string Location;
        // The alias or, for an unknown address, the error code in hex.
        std::string Alias;
    };
    for (const Case& C : std::vector<Case>{
             {1001, "51.5072 -0.1276 35 10 5", "alice"},
             {1002, "48.8566 2.3522 0 25 0", "bob"},
             {1003, Hex(CmiRc::DeviceNotRegistered), "carol"},
             {1004, Hex(CmiRc::DeviceNotEnabled), "dave"},
             {2001, Hex(CmiRc::NoSuchDevice), "mail"},
             {5001, Hex(CmiRc::NoSuchDevice), "oncall"},
             {7, Hex(CmiRc::NoSuchDevice), Hex(CmiRc::NoSuchDevice)},
         }) {
        EXPECT_EQ(Location(*ClientP, C.PAddr), C.Location) << C.PAddr;
        // The address is printed on failure, as the rows differ in little else.
        EXPECT_EQ(AliasOfDevice(*ClientP, C.PAddr), C.Alias) << C.PAddr;
    }
    struct InfoCase
    {
        const char* Alias;
        std::string Info;
    };
    // Lookup ignores case, since "Mail" finds the alias "mail", and 1001 is also found by a name
    // other than "alice". The leading number is 1 for the devices, 2 for 2001 and 3 for the group.
    for (const InfoCase& C : std::vector<InfoCase>{
             {"A.ARCHER", "1 1001 1: 1001 Alice Archer; [Accept] [Decline]"},
             {"bob", "1 1002 1: 1002 Bob Baker; [Yes] [No] [Later]"},
             {"Mail", "2 2001 1: 2001 Mail Gateway;"},
             {"oncall", "3 5001 3: 1001 Alice Archer; 1002 Bob Baker; 1003 Carol Cole;"},
             {"nobody", Hex(CmiRc::NoSuchDevice)},
         })
        EXPECT_EQ(AliasInfo(*ClientP, C.Alias), C.Info) << C.Alias;
}

// The steps build on one another: each leaves binds behind that decide the result of later rows.
// Rows cannot be reordered or dropped without tracing the state of both sessions again.
TEST_F(CmiServiceSessions, BindsApplicationIdsAndCookiesBelongToTheirSession)
{
    auto FirstP = Connect();
    auto SecondP = Connect();
    ASSERT_TRUE(FirstP && SecondP);
    // Borrowed pointers for indexing by Step::Session; FirstP and SecondP keep the clients alive.
    CCmiClient* const Sessions[] = {FirstP.Get(), SecondP.Get()};
    struct Step
    {
        int Session;
        // 'f' is FullBind, 'p' PartialBind, 'd' ServerDecode, 'a' SetCmiAppID and 'c' SetCookie.
        char Op;
        // The SIF for the first three operations, which narrow it to 16 bits; the id or cookie in
        // full for the other two.
        uint32_t Arg;
        uint32_t Expected;
    };
    // A full bind of 100 shuts out the other session but not its owner. SIF 200 is shared through
    // partial binds, which then block a full one. Decoding needs a bind by the same session,
    // partial or full. For the application id, 0x7FFFFFFF is the highest value accepted here and
    // 0x80000000 is refused.
    for (const Step& S : std::vector<Step>{
             {0, 'f', 100, 0},
             {1, 'f', 100, CmiRc::SifAlreadyBound},
             {1, 'p', 100, CmiRc::SifAlreadyBound},
             {0, 'p', 100, 0},
             {0, 'f', 100, 0},
             {1, 'p', 200, 0},
             {0, 'p', 200, 0},
             {0, 'f', 200, CmiRc::SifAlreadyBound},
             {1, 'p', 300, 0},
             {1, 'f', 300, 0},
             {1, 'd', 100, CmiRc::UnBoundSif},
             {0, 'd', 100, 0},
             {0, 'd', 200, 0},
             {0, 'd', 300, CmiRc::UnBoundSif},
             {0, 'a', 0x80000000, CmiRc::InvalidAppID},
             {0, 'a', 0x7FFFFFFF, 0},
             {1, 'a', 0, 0},
             {0, 'c', 0, CmiRc::NoCookie},
             {0, 'c', 0x12345678, CmiRc::InvalidCookie},
         }) {
        CCmiClient& C = *Sessions[S.Session];
        // The last branch takes any other letter, so a new operation needs its own case ahead of
        // SetCookie.
        const uint32_t Result = S.Op == 'f'   ? C.FullBind(uint16_t(S.Arg))
                                : S.Op == 'p' ? C.PartialBind(uint16_t(S.Arg))
                                : S.Op == 'd' ? C.ServerDecode(uint16_t(S.Arg))
                                : S.Op == 'a' ? C.SetCmiAppID(S.Arg)
                                              : C.SetCookie(S.Arg);
        EXPECT_EQ(Result, S.Expected) << S.Session << S.Op << S.Arg;
    }
    uint32_t First = 0;
    uint32_t Second = 0;
    ASSERT_EQ(FirstP->GetNewCookie(&First), 0u);
    ASSERT_EQ(SecondP->GetNewCookie(&Second), 0u);
    EXPECT_NE(First, 0u);
    EXPECT_NE(First, Second);
    // A session may take a cookie that another one holds, even while that session is still
    // connected.
    EXPECT_EQ(SecondP->SetCookie(First), 0u);
    FirstP->Disconnect();
    // SIF 100 was fully bound by the first session, so this succeeds once the server has let that
    // session's binds go. The call is repeated because that may happen some time after Disconnect
    // returns.
    ASSERT_TRUE(WaitFor([&] { return SecondP->FullBind(100) == 0; }));
}

// Each injected kind finds its session by a different route: the SIF bind, the service level
// request, the application id, the session that sent the message, or an explicit session. The two
// clients are set up so that these routes lead to different ones.
TEST_F(CmiServiceSessions, InjectSendsAnyKindToTheSessionsItIsFor)
{
    // With the regular reports off, the line counts below depend on the injected commands alone.
    WriteSchedule(QuietSchedule());
    Restart();
    auto BoundP = Connect();
    auto OtherP = Connect();
    ASSERT_TRUE(BoundP && OtherP);
    ASSERT_EQ(BoundP->FullBind(100), 0u);
    ASSERT_EQ(OtherP->EnableServiceLevel(true), 0u);
    ASSERT_EQ(OtherP->SetCmiAppID(42), 0u);
    // Gives the status, forward, delivered and read commands a message to refer to. It stays
    // queued as 1001.1, so injected messages to this device start at 1001.2.
    ASSERT_EQ(Submit(*BoundP, 'p', 1001), "1001.1");
    // The session numbers are part of the answers, so the expected texts are put together at run
    // time.
    const std::string Bound = std::to_string(BoundP->SessionID());
    const std::string Other = std::to_string(OtherP->SessionID());

    struct Case
    {
        std::string Command;
        // What the control socket answers, without the leading "ok " and the line end.
        std::string Answer;
        // The client that must record Line, which has to agree with the session named in Answer.
        CRecordingClient* ClientP;
        std::string Line;
    };
    const std::string Inject = "string command=\"inject\"; ";
    // Injected messages take the next number of their device: 1001.2, 1001.3, 1002.1. An appid of
    // 42 sends the delivered report to the other session although the bound one submitted 1001.1.
    // The grouprsp row names a session because no message 5001.9 was submitted.
    for (const Case& C : std::vector<Case>{
             {"string kind=\"longmsg\"; u32 device=1001; string text=\"Running late\";",
              "longmsg 1001.2 to session " + Bound, BoundP.Get(), "long msg 1001.2 Running late"},
             {"string kind=\"cannedmsg\"; u32 device=1001; u32 canned=2;",
              "cannedmsg 1001.3 to session " + Bound, BoundP.Get(),
              "can msg 1001.3 1:2 Dispatch|Call me back"},
             {"string kind=\"miscmsg\"; u32 device=1002; u32 data=7;",
              "miscmsg 1002.1 to session " + Bound, BoundP.Get(), "misc msg 1002.1 7"},
             {"string kind=\"status\"; u32 device=1001; u32 msn=1; string status=\"WrongPW\";",
              "status 1001.1 to session " + Bound, BoundP.Get(), "status 1001.1 3"},
             {"string kind=\"forward\"; u32 device=1001; u32 msn=1; u32 to=1002;",
              "forward 1001.1 to session " + Bound, BoundP.Get(), "forward 1001.1 1002 2"},
             {"string kind=\"servicelevel\"; u32 device=1001;",
              "servicelevel 1001.0 to session " + Other, OtherP.Get(),
              "service level 1001 1 3 7 44 1"},
             {"string kind=\"delivered\"; u32 device=1001; u32 msn=1; u32 appid=42;",
              "delivered 1001.1 to session " + Other, OtherP.Get(), "delivered 1001.1 00000000"},
             {"string kind=\"grouprsp\"; u32 device=5001; u32 msn=9; u32 member=1002; u32 "
              "session=" +
                  Other + ";",
              "grouprsp 5001.9 to session " + Other, OtherP.Get(),
              "group rsp 5001.9 1002 mcr 0 read 0 delivered 1 Will do"},
         }) {
        // Lines pile up over the rows, so the wait is for one more than there were before the
        // command.
        const size_t Before = C.ClientP->Lines().size();
        EXPECT_EQ(Control({Inject + C.Command}), "ok " + C.Answer + "\n") << C.Command;
        // The answer on the control socket and the notification travel separately, so the line may
        // come later than the answer.
        ASSERT_TRUE(C.ClientP->WaitLines(Before + 1)) << C.Command;
        EXPECT_EQ(C.ClientP->Lines().back(), C.Line);
    }
    // A long message goes decoded once the session asks for its SIF to be decoded.
    ASSERT_EQ(BoundP->ServerDecode(100), 0u);
    // No text is given, and the message carries the device's own "Will do". Its number follows the
    // miscmsg, which took 1002.1.
    EXPECT_EQ(Control({Inject + "string kind=\"longmsg\"; u32 device=1002;"}),
              "ok longmsg 1002.2 to session " + Bound + "\n");
    // Five of the rows above went to this session, so the decoded message is its sixth line.
    ASSERT_TRUE(BoundP->WaitLines(6));
    EXPECT_EQ(BoundP->Lines().back(), "decoded msg 1002.2 from bob: Will do");

    // The reports of a message follow its session's cookie.
    uint32_t Cookie = 0;
    ASSERT_EQ(BoundP->GetNewCookie(&Cookie), 0u);
    // Both sessions now hold the cookie, and the one that set it last gets the reports: the read
    // report goes to the other session although the bound one sent the message.
    ASSERT_EQ(OtherP->SetCookie(Cookie), 0u);
    EXPECT_EQ(Control({Inject + "string kind=\"read\"; u32 device=1001; u32 msn=1;"}),
              "ok read 1001.1 to session " + Other + "\n");
    // Three rows went to this session before, which makes this its fourth line.
    ASSERT_TRUE(OtherP->WaitLines(4));
    EXPECT_EQ(OtherP->Lines().back(), "status 1001.1 0");

    EXPECT_EQ(
        Control({Inject + "string kind=\"nope\"; u32 device=1001;",
                 Inject + "string kind=\"longmsg\"; u32 device=1003;",
                 Inject + "string kind=\"status\"; u32 device=1001; u32 msn=99;",
                 Inject + "string kind=\"datachanged\"; u32 device=1001;",
                 Inject + "string kind=\"read\"; u32 device=1001; u32 msn=1; u32 session=999;",
                 Inject + "string kind=\"read\"; u32 device=4242; u32 msn=1;",
                 Inject + "string kind=\"read\"; u32 device=1001; u32 msn=1; u32 mcr=1;",
                 "string command=\"explode\";"}),
        "error line 3: kind is one of delivered, failed, read, status, mcr, longrsp, "
        "cannedrsp, grouprsp, servicelevel, aliaschanged, datachanged, longmsg, "
        "cannedmsg, miscmsg, miscrsp, forward\n"
        "error line 4: no session has bound SIF 0 of 1003\n"
        "error line 5: no message 1001.99 is queued: give a session\n"
        "error line 6: no session asked for datachanged\n"
        "error line 7: no messaging session is of the session or appid given\n"
        "error line 8: no device 4242\n"
        "error line 9: a cmi has no value 'mcr'\n"
        "error line 10: the commands of cmi are: inject\n");
}

} // namespace
