// The simulator in the test's process on a loopback address of its own: logins on every module
// port over TCP and TLS, every interface's answer to a request it does not know, refusals with
// passwords kept out of its output and log, cut connections, and the per-connection lines.
#include "Qmf/CQmfGenericPdu.h"
#include "Qmf/QmfResultCodes.h"
#include "Tavrin/ModulePorts.h"
#include "Tavrin/QuillmorFramework.h"
#include "ZerER/TriStart.h"
#include "qmcli/ClientSession.h"
#include "qmsim/CSimHost.h"
#include "qmsim/CSimService.h"
#include "support/CScopedEnv.h"
#include "support/FileText.h"
#include "support/TempDir.h"
#include "support/TestProtocol.h"
#include "support/TransportFixture.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <set>

using namespace QmTest;
using namespace Tavrin::QuillmorDotNet;

namespace {

constexpr const char* User = "ops";
// Distinctive enough that finding it in the log or the printed lines can only mean the password
// was written there.
constexpr const char* SimPassword = "s3cret-Pass-17";

// The transport runs on its own one-second ticks, as in qmsim: the interfaces' hold times are
// the real ones.
class Simulator : public testing::Test
{
protected:
    // The framework starts before the host is made, and the host's authority is installed before a
    // test connects a client. Without that authority TLS logins fail, as the last test shows.
    void SetUp() override
    {
        ASSERT_EQ(QuillmorFramework::StartFramework(), 0);
        SimHostSettings Settings;
        Settings.Address = "auto";
        Settings.DataDir = m_Dir.File("data");
        Settings.Accounts.Add(User, SimPassword);
        // The callback writes into this fixture under the lock, because lines can arrive while the
        // test thread is reading them.
        Settings.Print = [this](const std::string& Line) {
            std::lock_guard<std::mutex> Guard(m_Lock);
            m_Lines.push_back(Line);
        };
        m_HostP = std::make_unique<CSimHost>(std::move(Settings));
        QuillmorFramework::SetTlsCaFile(m_HostP->Tls().Ca);
    }
    // Takes down in reverse: the host goes while the framework still runs, then the trust is
    // cleared, and only then must the framework stop without an error.
    void TearDown() override
    {
        m_HostP.reset();
        QuillmorFramework::SetTlsCaFile(nullptr);
        EXPECT_EQ(QuillmorFramework::StopFramework(), 0);
    }

    // Returns a copy, so callers can search the lines while new ones are being added.
    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> Guard(m_Lock);
        return m_Lines;
    }
    // Counts lines that contain the text, not occurrences of it: a line with two matches adds one.
    size_t LinesWith(const std::string& Text) const
    {
        size_t N = 0;
        for (const std::string& L : Lines())
            N += L.find(Text) != std::string::npos;
        return N;
    }
    // By default the client uses the ssi configuration and the valid account. It does not connect
    // until the test calls Connect.
    std::unique_ptr<CEventedClient> NewClient(ModuleType Module, TransportType Transport,
                                              const TriConfig* ConfigP = &TriConfigs::Ssi,
                                              const char* UserP = User,
                                              const char* PasswordP = SimPassword)
    {
        return std::make_unique<CEventedClient>(ConfigP, m_HostP->Address(), UserP, PasswordP,
                                                Module, Transport);
    }
    // A wait of ten seconds without an event gives "(nothing)", so a missing event shows up as a
    // readable mismatch instead of an access to an empty result.
    static std::string NextName(CEventedClient& Client)
    {
        const auto E = Client.Next(std::chrono::seconds(10));
        return E ? E->Text() : "(nothing)";
    }

    // As the first member it is constructed first and destroyed last, so it spans the lifetime of
    // the others.
    AceScope m_Ace;
    CScopedEnv m_LogSize{"QuillmorLogSizeKb", "256"};
    TempDir m_Dir;
    // Declared before m_Lock and m_Lines, which would therefore be destroyed ahead of it. The
    // reset in TearDown ends the host while its print callback can still use both.
    std::unique_ptr<CSimHost> m_HostP;
    mutable std::mutex m_Lock;
    std::vector<std::string> m_Lines;
};

TEST_F(Simulator, EveryModulePortTakesLoginsOverTcpAndTls)
{
    // One port for each pair of table row and transport: 26 ports come from 13 rows.
    ASSERT_EQ(m_HostP->Simulator().PortCount(), 26u);
    const auto& Services = SimServices();
    std::set<std::string> Expected;
    // Runs on over rows and transports. With six services, row 0 uses services 0 (TCP) and 1
    // (TLS), and row 3 starts again at service 0 because 6 % 6 = 0.
    size_t Nth = 0;
    for (const ModulePortRow& Row : ModulePortTable) {
        for (const TransportType Transport : {TransportType::Tcp, TransportType::Ssl}) {
            // Every interface is served on every port; each port is tried with another one.
            const CSimService& Service = *Services[Nth++ % Services.size()];
            auto ClientP = NewClient(Row.Module, Transport, &Service.Config());
            ClientP->Client().Connect();
            ASSERT_EQ(NextName(*ClientP), "ConnectEvent") << ModuleTypeName(Row.Module);
            ClientP->Client().Disconnect();
            ASSERT_EQ(NextName(*ClientP), "DisconnectEvent: Success (0x00000000)");
            const uint16_t Port = Transport == TransportType::Tcp ? Row.TcpPort : Row.SslPort;
            // The trailing space ends the port number, so the text cannot match a longer number
            // that starts with the same digits.
            Expected.insert(std::string("'ops' ") + Service.NameP() +
                            (Transport == TransportType::Tcp ? " TCP " : " TLS ") +
                            std::to_string(Port) + " ");
        }
    }
    EXPECT_EQ(m_HostP->Simulator().Logins(), 26u);
    // One line for each connection once it has ended.
    ASSERT_TRUE(::WaitFor([&] { return LinesWith(": 0 requests, ") == 26; }));
    // Together with the total of 26 lines, one match for each place shows that every login was
    // reported under its own interface, transport and port.
    for (const std::string& Place : Expected)
        EXPECT_EQ(LinesWith(Place), 1u) << Place;
}

// A native client of one interface that receives the interface's general response.
class CProbeClient : public CTestClient
{
public:
    // The service is kept by reference and must outlive the client.
    explicit CProbeClient(const CSimService& Service)
        : CTestClient(&Service.Config()), m_Service(Service)
    {
    }

    // Picks the object for an incoming PDU by its identifier. The general response becomes a
    // CQmfPdu_1Value in the client's pool, which the test's cast relies on; other identifiers go
    // to the base class.
    TQmfRef<CTriPdu> NewPdu(uint32_t PduID, uint32_t PduLen, uint32_t OdaLen) override
    {
        if (PduID != m_Service.GeneralRspID()) return CTestClient::NewPdu(PduID, PduLen, OdaLen);
        return TQmfRef<CTriPdu>(new (PoolP().Get()) CQmfPdu_1Value(PduID, PduLen));
    }

private:
    const CSimService& m_Service;
};

TEST_F(Simulator, EveryServiceAnswersAnUnknownRequestWithItsUnsupportedCode)
{
    struct Case
    {
        const char* Name;
        uint32_t RspID;
        uint32_t Code;
        // A request of two values and one of a value with out-of-line data, of identifiers the
        // interface does not know.
        uint32_t ReqID;
        uint32_t OdaReqID;
    };
    const std::vector<Case> Cases = {
        {"ssi", 0x4082, 0x4120000a, 0x0030, 0x0031},
        {"sqi", 0x4005, 0x4190000a, 0x0030, 0x0031},
        {"sdi", 0x400b, 0x41a0000a, 0x0030, 0x0031},
        {"dpi", 0x4000, 0x41800003, 0x000A, 0x000B},
        {"cmi", 0x4080, 0x41700000, 0x0053, 0x0054},
        {"bdi", 0x4002, 0x41300101, TestReq, TestOdaReq},
    };
    // A service added without a row in the table fails here instead of going untested.
    ASSERT_EQ(SimServices().size(), Cases.size());
    for (const Case& C : Cases) {
        // Looks services up by name, so the table need not follow their order. Making a
        // std::string of one side compares characters, not pointers.
        const auto It =
            std::find_if(SimServices().begin(), SimServices().end(),
                         [&](const CSimService* S) { return S->NameP() == std::string(C.Name); });
        ASSERT_NE(It, SimServices().end()) << C.Name;
        TQmfRef<CProbeClient> ClientP(new CProbeClient(**It));
        ASSERT_EQ(ClientP->ConnectTo(50204, m_HostP->Address().c_str(), TriTransport_Tcp, User,
                                     SimPassword),
                  0u);
        ASSERT_TRUE(ClientP->WaitNote(ClientNote::Connect)) << C.Name;
        // An event gets no answer and leaves the connection as it was.
        TQmfRef<CTriPdu> OdaReqP = MakeOdaReq(3, {1, 2, 3, 4, 5});
        // OdaReqP only supplies the five bytes of out-of-line data. They are attached to a PDU
        // that carries the unknown identifier.
        TQmfRef<CTriPdu> OdaProbeP(new CQmfPdu_1Value(C.OdaReqID, 0, 3, DummyArg{}));
        OdaProbeP->Attach(TQmfRef<CTriOda>(OdaReqP->OdaP()), false);
        std::vector<TQmfRef<CTriPdu>> Requests = {
            new CQmfPdu_2Value(C.ReqID, Tri_CurrentTime() + 100, 1, 2), OdaProbeP};
        // The event goes first, so the answers to the two requests also show that it did no harm
        // to the connection.
        ClientP->PostReq(MakeEvt(4, 5), nullptr);
        for (TQmfRef<CTriPdu>& RequestP : Requests) {
            // Starts at a value other than 0, so a call that left it unset could not pass for
            // success.
            uint32_t Result = 0xFFFFFFFF;
            TQmfRef<CTriPdu> AnswerP = ClientP->XactReq(RequestP, &Result, "Probe");
            // The transaction itself succeeds. The refusal is carried as the value of the
            // response, compared below.
            ASSERT_EQ(Result, 0u) << C.Name;
            ASSERT_TRUE(AnswerP);
            EXPECT_EQ(AnswerP->PduID(), C.RspID) << C.Name;
            EXPECT_EQ(static_cast<CQmfPdu_1Value*>(AnswerP.Get())->Value(), C.Code) << C.Name;
        }
        ClientP->Disconnect();
        ASSERT_TRUE(ClientP->WaitNote(ClientNote::Disconnect));
        // The row's position gives the session number, as each row logs in once to the same host:
        // ssi at index 0 is session 1, bdi at index 5 is session 6. C must stay a reference into
        // Cases for this subtraction to work.
        const std::string Line = std::string("'ops' ") + C.Name + " TCP 50204 session " +
                                 std::to_string(&C - &Cases[0] + 1) +
                                 ": 2 requests (2 unsupported), 1 event";
        EXPECT_TRUE(::WaitFor([&] { return LinesWith(Line) == 1; })) << Line;
    }
}

TEST_F(Simulator, RefusesWrongPasswordsAndUnknownUsersWithoutShowingPasswords)
{
    struct Case
    {
        const char* User;
        const char* Password;
    };
    for (const Case& C :
         {Case{User, "wrong-Password"}, Case{"nobody", SimPassword}, Case{"ops", ""}}) {
        auto ClientP =
            NewClient(ModuleType::Core, TransportType::Tcp, &TriConfigs::Ssi, C.User, C.Password);
        ClientP->Client().Connect();
        // The same text is expected for a wrong password and for an unknown user, so the answer
        // does not tell which of the two was wrong.
        EXPECT_EQ(NextName(*ClientP), "ConnectFailEvent: BadAccount (0x41100203) (" +
                                          m_HostP->Address() +
                                          ":50103: login refused by the server)")
            << C.User;
    }
    EXPECT_EQ(m_HostP->Simulator().Refusals(), 3u);
    EXPECT_EQ(m_HostP->Simulator().Logins(), 0u);
    // Two of the three cases name 'ops' and one names 'nobody', which gives the counts two and
    // one.
    EXPECT_EQ(LinesWith("'ops' ssi TCP 50103: login refused, BadAccount (0x41100203)"), 2u);
    EXPECT_EQ(LinesWith("'nobody' ssi TCP 50103: login refused"), 1u);

    // The path is copied out first, since the host is destroyed before its log is read.
    const std::string LogPath = m_HostP->LogPath();
    m_HostP.reset();
    const std::string Log = FileText(LogPath);
    // Proves that a real log was read. An empty text would pass the searches for passwords below
    // without showing anything.
    EXPECT_NE(Log.find("Begin port service"), std::string::npos);
    for (const char* Secret : {SimPassword, "wrong-Password"}) {
        EXPECT_EQ(Log.find(Secret), std::string::npos) << Secret;
        for (const std::string& L : Lines())
            EXPECT_EQ(L.find(Secret), std::string::npos) << L;
    }
}

TEST_F(Simulator, CutConnectionsAreResumedByTheirClients)
{
    auto ClientP = NewClient(ModuleType::Gateway, TransportType::Ssl);
    ClientP->Client().Connect();
    ASSERT_EQ(NextName(*ClientP), "ConnectEvent");
    m_HostP->Simulator().CutConnections();
    EXPECT_EQ(NextName(*ClientP), "BreakEvent");
    EXPECT_EQ(NextName(*ClientP), "ReconnectEvent");
    // Still one login after the reconnect: the client resumed its session and did not log in anew.
    EXPECT_EQ(m_HostP->Simulator().Logins(), 1u);
    EXPECT_EQ(m_HostP->Simulator().LiveSessions(), 1u);
    EXPECT_EQ(LinesWith("'ops' ssi TLS 50209 session 1: 0 requests, connection lost, session "
                        "held for resumption"),
              1u);
    // Stopping the simulator ends the resumed session, and its connection's line says so; the
    // client tries to come back and then gives up.
    m_HostP->Stop();
    EXPECT_EQ(NextName(*ClientP), "BreakEvent");
    // Waits longer than NextName does, because the client first tries to reconnect and reports the
    // end only when it gives up.
    const auto Last = ClientP->Next(std::chrono::seconds(30));
    ASSERT_TRUE(Last);
    EXPECT_EQ(Last->Name, "DisconnectEvent") << Last->Text();
    EXPECT_EQ(LinesWith("session ended: Stopped (0x41100007)"), 1u);
    EXPECT_EQ(m_HostP->Simulator().LiveSessions(), 0u);
}

TEST_F(Simulator, TlsClientsWithoutTheSimulatorsAuthorityAreRefusedTheHandshake)
{
    // Undoes the trust installed by SetUp, so the client has no reason to accept the simulator's
    // certificate.
    QuillmorFramework::SetTlsCaFile(nullptr);
    auto ClientP = NewClient(ModuleType::System, TransportType::Ssl);
    ClientP->Client().Connect();
    const auto E = ClientP->Next(std::chrono::seconds(10));
    ASSERT_TRUE(E);
    EXPECT_EQ(E->Name, "ConnectFailEvent");
    // The connection fails in the handshake, before any account is checked, so no login is
    // counted.
    EXPECT_EQ(m_HostP->Simulator().Logins(), 0u);
}

} // namespace
