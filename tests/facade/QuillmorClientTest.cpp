// The facade client frame against the test server kit on a loopback address of the test's own:
// argument checks, the port and connect address, the six connection events, refused connects
// and disconnects, disposal, and the proxy's release with notifications in flight.
#include "Qmf/QmfResultCodes.h"
#include "Tavrin/GeneralException.h"
#include "Tavrin/PlatformExceptions.h"
#include "Tavrin/QuillmorFramework.h"
#include "ZerER/TriStart.h"
#include "facade/BareClient.h"
#include "facade/QuillmorClientDotNetProxy.h"
#include "facade/QuillmorClientEvent.h"
#include "serverkit/CKitServer.h"
#include "support/FacadeRaised.h"
#include "support/Loopback.h"
#include "support/ScriptedPeer.h"
#include "support/TestProtocol.h"
#include "support/TransportFixture.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

using namespace QmTest;
using namespace Tavrin::QuillmorDotNet;

namespace {

// The client takes its port from the module and transport, so a test cannot pick a free one.
// Servers in these tests listen on this port and differ in their address instead.
constexpr uint16_t SystemTcpPort = 50204;

// Everything a client's six events reported, in order.
class CEventLog
{
public:
    // Entries of the three plain events carry code 0. SenderP is kept for comparing addresses and
    // is not followed, so an entry stays usable after its client is gone.
    struct Entry
    {
        std::string Kind;
        int64_t Code;
        const QuillmorClient* SenderP;
    };

    // Has to be built before Connect is called, since an event raised earlier finds no handler
    // here. The handlers hold a pointer to this log.
    explicit CEventLog(QuillmorClient& Client)
    {
        Client.ConnectEvent.Add(Plain("Connect"));
        Client.BreakEvent.Add(Plain("Break"));
        Client.ReconnectEvent.Add(Plain("Reconnect"));
        Client.ConnectFailEvent.Add(Coded("ConnectFail"));
        Client.DisconnectEvent.Add(Coded("Disconnect"));
        Client.DisconnectFailEvent.Add(Coded("DisconnectFail"));
    }

    // Waits up to ten seconds until Kind has been recorded Nth times since the log was made, not
    // since this call. Waiting for a second "Connect" thus needs Nth 2; with 1 it would return at
    // once on the first. Returns false on a timeout.
    bool WaitFor(const std::string& Kind, size_t Nth = 1) const
    {
        std::unique_lock<std::mutex> Lock(m_Mutex);
        return m_Cv.wait_for(Lock, std::chrono::seconds(10), [&] { return Count(Kind) >= Nth; });
    }
    // Returns a copy made under the lock, because events may be arriving on another thread while
    // the test looks at the list.
    std::vector<Entry> Entries() const
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        return m_Entries;
    }
    std::vector<std::string> Kinds() const
    {
        std::vector<std::string> Out;
        for (const Entry& E : Entries())
            Out.push_back(E.Kind);
        return Out;
    }

private:
    // The caller must hold m_Mutex. WaitFor calls this from its predicate, which runs with the
    // mutex locked, and locking it again here would deadlock because it is not recursive.
    size_t Count(const std::string& Kind) const
    {
        return size_t(std::count_if(m_Entries.begin(), m_Entries.end(),
                                    [&](const Entry& E) { return E.Kind == Kind; }));
    }
    void Record(const std::string& Kind, int64_t Code, const QuillmorClient& Sender)
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        m_Entries.push_back({Kind, Code, &Sender});
        m_Cv.notify_all();
    }
    // Makes the handler for an event without a code. It also checks that the shared empty
    // arguments object is passed.
    QuillmorClient::EventHandler Plain(const std::string& Kind)
    {
        return [this, Kind](QuillmorClient& Sender, const std::shared_ptr<EventArgs>& Args) {
            EXPECT_EQ(Args, EventArgs::Empty());
            Record(Kind, 0, Sender);
        };
    }
    QuillmorClient::ConnectFailEventHandler Coded(const std::string& Kind)
    {
        return
            [this, Kind](QuillmorClient& Sender, const std::shared_ptr<ConnectionEventArgs>& Args) {
                Record(Kind, Args->ResultCode(), Sender);
            };
    }

    mutable std::mutex m_Mutex;
    mutable std::condition_variable m_Cv;
    std::vector<Entry> m_Entries;
};

class FacadeClient : public TransportTest
{
protected:
    void SetUp() override
    {
        TransportTest::SetUp();
        // Hold times count in transport ticks, which run fast here: a minute of them is
        // well under a second.
        m_ConfigP = TestConfig(2000, 2000, 4, 60000);
        m_Kit = std::make_unique<CKitServer>(TestKitProtocol(m_ConfigP),
                                             TQmfRef<CQmfLogSink>(m_LogP.Get()));
        // The callback tries to serve on the address it is offered and reports whether that
        // worked. An empty result means that no address could be used.
        m_Address = ServeOnOwnLoopback([&](const std::string& A) {
            return m_Kit->Serve(SystemTcpPort, TriServer_Tcp, nullptr, A.c_str()) == 0;
        });
        ASSERT_FALSE(m_Address.empty());
    }
    void TearDown() override
    {
        // The kit goes before the base fixture is torn down, because it was built on the fixture's
        // configuration and log.
        m_Kit.reset();
        TransportTest::TearDown();
    }

    // An empty Host means the kit's address. System over TCP leads to port 50204, where the kit
    // listens, so such a client can connect without further setup.
    std::unique_ptr<BareClient> NewClient(const std::string& Host = "")
    {
        return std::make_unique<BareClient>(m_ConfigP, Host.empty() ? m_Address : Host, "ops",
                                            "secret", ModuleType::System, TransportType::Tcp);
    }
    // Connects and waits for the connection event.
    void ConnectAndWait(BareClient& Client, CEventLog& Log)
    {
        // Meant for the first connection of a log, since an earlier "Connect" entry would satisfy
        // the wait at once. On a timeout the assertion returns from this helper, not from the
        // calling test.
        Client.Connect();
        ASSERT_TRUE(Log.WaitFor("Connect"));
    }

    const TriConfig* m_ConfigP = nullptr;
    std::unique_ptr<CKitServer> m_Kit;
    std::string m_Address;
};

struct ArgCase
{
    const char* Host;
    const char* User;
    const char* Password;
    uint32_t Module;
    const char* ParamName;
    const char* Message;
    bool OutOfRange;
};

// Joins the parameters to the existing fixture, so the argument cases run with the transport up
// and the count of native clients means something.
class FacadeClientArguments : public FacadeClient, public testing::WithParamInterface<ArgCase>
{
};

TEST_P(FacadeClientArguments, AreCheckedInOrderBeforeAnythingNativeIsMade)
{
    const ArgCase& C = GetParam();
    QmTest::ExpectArgumentError(
        [&] {
            BareClient Client(m_ConfigP, C.Host, C.User, C.Password,
                              static_cast<ModuleType>(C.Module), TransportType::Tcp);
        },
        C.OutOfRange, C.ParamName, C.Message);
    // The constructor has thrown, so no destructor of BareClient runs. A native client made before
    // the check would still be counted here.
    EXPECT_EQ(Tri_ClientCount(), 0u);
}

// Several rows break more than one rule to fix the order of the checks. The first has three null
// texts and a bad module but must report HostName; the third has a null user and module 18 and
// must report UserId. The module is checked last, and as a value out of range and not as a plain
// argument error.
INSTANTIATE_TEST_SUITE_P(
    Cases, FacadeClientArguments,
    testing::Values(
        ArgCase{nullptr, nullptr, nullptr, 10, "HostName", "HostName cannot be null.", false},
        ArgCase{"h", nullptr, nullptr, 0, "UserId", "UserId cannot be null.", false},
        ArgCase{"h", nullptr, "p", 18, "UserId", "UserId cannot be null.", false},
        ArgCase{"h", "u", nullptr, 0, "Password", "Password cannot be null.", false},
        ArgCase{"h", "u", "p", 10, "Module", "Module is not a valid ModuleType.", true},
        ArgCase{"h", "u", "p", 14, "Module", "Module is not a valid ModuleType.", true},
        ArgCase{"h", "u", "p", 18, "Module", "Module is not a valid ModuleType.", true}));

TEST_F(FacadeClient, PortAndTransportKindFollowModuleAndTransport)
{
    struct Case
    {
        ModuleType Module;
        uint32_t Transport;
        int32_t Port;
        uint32_t Kind;
    };
    // The last row uses transport 7, which is no named value, and must be treated as SSL: WCTP
    // then gets 50120. Connect is not called, so the host name is not looked up.
    for (const Case& C : {Case{ModuleType::System, 0, 50204, PortKindTcp},
                          Case{ModuleType::System, 1, 50104, PortKindSsl},
                          Case{ModuleType::Core, 0, 50103, PortKindTcp},
                          Case{ModuleType::WCTP, 7, 50120, PortKindSsl}}) {
        BareClient Client(m_ConfigP, "example.invalid", "u", "p", C.Module,
                          static_cast<TransportType>(C.Transport));
        EXPECT_EQ(Client.Port(), C.Port);
        EXPECT_EQ(Client.TransportKind(), C.Kind);
        EXPECT_EQ(Client.HostName(), "example.invalid");
    }
}

TEST_F(FacadeClient, ConnectAddressCutsALongHostNameTo127Characters)
{
    // 208 characters in all, so the cut at 127 falls inside the run of h's and the ending is lost.
    const std::string Host = std::string(200, 'h') + ".invalid";
    auto ClientP = NewClient(Host);
    CEventLog Log(*ClientP);
    // The client keeps the full name; the limit applies to the address handed to the transport.
    EXPECT_EQ(ClientP->HostName(), Host);
    ClientP->Connect();
    const TriConnectUri Uri = ClientP->ConnectAddress();
    EXPECT_EQ(std::string(Uri.Host), Host.substr(0, 127));
    EXPECT_EQ(Uri.Port, SystemTcpPort);
    EXPECT_EQ(Uri.Transport, TriTransport_Tcp);
    // The shortened name leads to no server, so the attempt ends in the failure event and not in
    // an exception from Connect.
    EXPECT_TRUE(Log.WaitFor("ConnectFail"));
}

TEST_F(FacadeClient, EventsOfConnectBreakReconnectAndDisconnect)
{
    auto ClientP = NewClient();
    CEventLog Log(*ClientP);
    ConnectAndWait(*ClientP, Log);
    ASSERT_EQ(m_Kit->Logins(), 1u);

    // Holds a reference of its own, so the session object stays valid while it is being cut.
    TQmfRef<CKitSession> SessionP = m_Kit->LastSession();
    m_Kit->OnTask([&] { SessionP->CutNow(); });
    ASSERT_TRUE(Log.WaitFor("Reconnect"));

    ClientP->Disconnect();
    ASSERT_TRUE(Log.WaitFor("Disconnect"));
    // A lost connection that comes back reports "Break" and "Reconnect" and no second "Connect".
    // That is why the wait at the end, for the second "Connect", can be met only by the new call.
    EXPECT_EQ(Log.Kinds(),
              (std::vector<std::string>{"Connect", "Break", "Reconnect", "Disconnect"}));
    for (const CEventLog::Entry& E : Log.Entries()) {
        EXPECT_EQ(E.SenderP, ClientP.get()) << E.Kind;
        EXPECT_EQ(E.Code, 0) << E.Kind;
    }
    // The same client connects again.
    ClientP->Connect();
    EXPECT_TRUE(Log.WaitFor("Connect", 2));
}

// StatisticsEvent brings the client's figures on its interval, connected or not, and nothing
// once the client is disposed.
TEST_F(FacadeClient, StatisticsEventComesOnItsIntervalUntilDisposal)
{
    auto ClientP = NewClient();
    CEventLog Log(*ClientP);
    // The handler runs while the test thread is reading, so the list has its own lock and both
    // sides go through it.
    std::mutex Lock;
    std::vector<std::string> Seen;
    ClientP->StatisticsEvent.Add(
        [&](QuillmorClient&, const std::shared_ptr<StatisticsEventArgs>& A) {
            std::lock_guard<std::mutex> Guard(Lock);
            Seen.push_back(A->StatisticsJson());
        });
    auto Count = [&] {
        std::lock_guard<std::mutex> Guard(Lock);
        return Seen.size();
    };
    // Negative values and 2^32, the first number past 32 bits, are refused. Checking before
    // narrowing matters: cut to 32 bits, 2^32 would become 0.
    EXPECT_THROW(ClientP->SetStatisticsInterval(-1), ArgumentOutOfRangeException);
    EXPECT_THROW(ClientP->SetStatisticsInterval(int64_t(1) << 32), ArgumentOutOfRangeException);
    ClientP->SetStatisticsInterval(2);
    ConnectAndWait(*ClientP, Log);
    ASSERT_TRUE(WaitFor([&] { return Count() >= 2; }));
    {
        std::lock_guard<std::mutex> Guard(Lock);
        // The comma is part of the search so that a count of 1 is not confused with 10 or 12.
        EXPECT_NE(Seen.back().find("\"Connects\":1,"), std::string::npos) << Seen.back();
    }
    ClientP->Dispose();
    // Taken after Dispose has returned, because a report may still arrive up to then. From here on
    // the number must not grow, although time passes well beyond the interval of 2.
    const size_t AtDispose = Count();
    const uint32_t Then = Now();
    ASSERT_TRUE(WaitFor([&] { return Now() >= Then + 6; }));
    OnTask([] { return 0u; });
    EXPECT_EQ(Count(), AtDispose);
}

TEST_F(FacadeClient, RefusedLoginRaisesConnectFailWithTheCode)
{
    // Refuses one login with this code; the kit accepts the next, which the second Connect relies
    // on.
    m_Kit->RefuseLogins(TriRc::BadAccount, 1);
    auto ClientP = NewClient();
    CEventLog Log(*ClientP);
    ClientP->Connect();
    ASSERT_TRUE(Log.WaitFor("ConnectFail"));
    EXPECT_EQ(Log.Entries().front().Code, int64_t{TriRc::BadAccount});
    // A refused login reports the failure alone, with no "Connect" before it and no "Disconnect"
    // after it. The client stays usable.
    EXPECT_EQ(Log.Kinds(), std::vector<std::string>{"ConnectFail"});
    // The next attempt is let in.
    ClientP->Connect();
    EXPECT_TRUE(Log.WaitFor("Connect"));
}

TEST_F(FacadeClient, ConnectAndDisconnectInTheWrongStateRaiseGeneralException)
{
    auto ClientP = NewClient();
    CEventLog Log(*ClientP);
    // A call in the wrong state fails at once in the calling thread and not through
    // DisconnectFailEvent. The same goes for connecting while connected.
    EXPECT_EQ(FailCodeOf([&] { ClientP->Disconnect(); }), int64_t{TriRc::AlreadyDisconnected});
    ConnectAndWait(*ClientP, Log);
    EXPECT_EQ(FailCodeOf([&] { ClientP->Connect(); }), 0x4110020a);
}

// A listener on the fixed port of a loopback address, whose connections the test plays by hand
// (or leaves unanswered, so that a client stays connecting).
class CLoginListener
{
public:
    // Does not throw when the address cannot be used; Ok() tells, so the search for a free address
    // can go on to the next one. The checks run from left to right, so bind and listen are skipped
    // without a socket.
    CLoginListener(const std::string& Address, uint16_t Port)
    {
        m_Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in Sin{};
        Sin.sin_family = AF_INET;
        Sin.sin_port = htons(Port);
        ::inet_pton(AF_INET, Address.c_str(), &Sin.sin_addr);
        m_Ok = m_Fd >= 0 && ::bind(m_Fd, reinterpret_cast<sockaddr*>(&Sin), sizeof Sin) == 0 &&
               ::listen(m_Fd, 8) == 0;
    }
    ~CLoginListener()
    {
        if (m_Fd >= 0) ::close(m_Fd);
    }
    bool Ok() const { return m_Ok; }
    // Waits up to ten seconds for a client. On a timeout it returns an empty peer, which the
    // caller must test with Ok() before reading.
    CRawPeer Accept()
    {
        pollfd Pfd{m_Fd, POLLIN, 0};
        if (::poll(&Pfd, 1, 10000) != 1) return CRawPeer();
        return CRawPeer(::accept4(m_Fd, nullptr, nullptr, SOCK_CLOEXEC));
    }

private:
    int m_Fd = -1;
    bool m_Ok = false;
};

TEST_F(FacadeClient, SecondConnectWhileConnectingReportsBusyConnecting)
{
    // Lives outside the callback because the listener must stay open after the address has been
    // chosen. A further attempt replaces the one before it.
    std::unique_ptr<CLoginListener> ListenerP;
    const std::string Address = ServeOnOwnLoopback([&](const std::string& A) {
        ListenerP = std::make_unique<CLoginListener>(A, SystemTcpPort);
        return ListenerP->Ok();
    });
    ASSERT_FALSE(Address.empty());
    // The listener does not accept. The system completes the TCP connection from the backlog, but
    // nobody answers the login, so the client stays connecting. The times are far longer than the
    // fixture's 2000 so that it does not give up during the two calls below.
    BareClient Client(TestConfig(60000, 60000), Address, "ops", "secret", ModuleType::System,
                      TransportType::Tcp);
    Client.Connect();
    // Connect and Disconnect are both refused with the same code while an attempt is under way.
    EXPECT_EQ(FailCodeOf([&] { Client.Connect(); }), 0x41100208);
    EXPECT_EQ(FailCodeOf([&] { Client.Disconnect(); }), int64_t{TriRc::BusyConnecting});
}

TEST_F(FacadeClient, ClientDisposedWhileConnectingDisconnectsOnceConnected)
{
    std::unique_ptr<CLoginListener> ListenerP;
    const std::string Address = ServeOnOwnLoopback([&](const std::string& A) {
        ListenerP = std::make_unique<CLoginListener>(A, SystemTcpPort);
        return ListenerP->Ok();
    });
    ASSERT_FALSE(Address.empty());
    auto ClientP = std::make_unique<BareClient>(m_ConfigP, Address, "ops", "secret",
                                                ModuleType::System, TransportType::Tcp);
    CEventLog Log(*ClientP);
    ClientP->Connect();
    CRawPeer Peer = ListenerP->Accept();
    ASSERT_TRUE(Peer.Ok());
    // Waiting for the client's bytes makes sure the attempt has reached the server before the
    // client is destroyed. Without this the test might destroy a client that had not yet
    // connected.
    ASSERT_EQ(Peer.Read(44).size(), 44u);
    // The login is answered only once the client is gone.
    ClientP.reset();
    Peer.Send(EnvABytes(TestTag0, TestTag1, 3, 9, 5, CTriPdu::NoSerN, CTriPdu::NoSerN));
    // The native side outlives the facade object: it takes the late answer, closes the connection
    // and goes away, which brings the count to 0. The log stays empty because the destroyed client
    // must not be told of a connection.
    EXPECT_TRUE(Peer.WaitClosed());
    EXPECT_TRUE(::WaitFor([] { return Tri_ClientCount() == 0; }));
    EXPECT_TRUE(Log.Kinds().empty());
}

TEST_F(FacadeClient, DisposeIsIdempotentAndLaterUseRaisesObjectDisposed)
{
    auto ClientP = NewClient();
    CEventLog Log(*ClientP);
    ConnectAndWait(*ClientP, Log);
    ClientP->Dispose();
    // The second call must do nothing; the count of exactly one disconnection below would show a
    // repeated release.
    ClientP->Dispose();
    for (auto Use : {std::function<void()>([&] { ClientP->Connect(); }),
                     std::function<void()>([&] { ClientP->Disconnect(); }),
                     std::function<void()>([&] { ClientP->ConnectAddress(); })}) {
        // The error names the concrete class of the client and not its base.
        EXPECT_EQ(Raised<ObjectDisposedException>(Use).ObjectName(),
                  "Tavrin.QuillmorDotNet.BareClient");
    }
    // The released proxy disconnected: the server's session ended, the proxy is gone, and the
    // disconnection was not reported to the disposed client.
    EXPECT_TRUE(::WaitFor([&] {
        const auto Events = m_Kit->Events();
        return std::count(Events.begin(), Events.end(), KitEvent::Disconnect) == 1;
    }));
    EXPECT_TRUE(::WaitFor([] { return Tri_ClientCount() == 0; }));
    EXPECT_EQ(Log.Kinds(), std::vector<std::string>{"Connect"});
    // The host name remains readable after disposal, unlike the calls above that need the proxy.
    EXPECT_EQ(ClientP->HostName(), m_Address);
}

TEST_F(FacadeClient, HandlerMayDisposeItsOwnClient)
{
    auto ClientP = NewClient();
    std::atomic<bool> Disposed{false};
    ClientP->ConnectEvent.Add([&](QuillmorClient& Sender, const std::shared_ptr<EventArgs>&) {
        // Runs inside a delivery, so disposal must not wait for that delivery to end: the thread
        // would be waiting for itself. Disposal from another thread does wait, as a later test
        // checks.
        Sender.Dispose();
        Disposed = true;
    });
    ClientP->Connect();
    // The flag is set after Dispose returns, so a deadlock shows up here as a timeout.
    ASSERT_TRUE(::WaitFor([&] { return Disposed.load(); }));
    EXPECT_TRUE(::WaitFor([] { return Tri_ClientCount() == 0; }));
    EXPECT_THROW(ClientP->Connect(), ObjectDisposedException);
}

// The state of a thread of this process ('R' running, 'S' sleeping, ...), or 0 once gone.
char ThreadState(pid_t Tid)
{
    std::ifstream Stat("/proc/self/task/" + std::to_string(Tid) + "/stat");
    std::string Text((std::istreambuf_iterator<char>(Stat)), std::istreambuf_iterator<char>());
    // The thread's name stands in brackets before the state and may itself contain spaces or
    // brackets, so the last closing bracket is searched for. In "12 (a) b) S 1" the state is two
    // places after it. A thread that is gone gives an empty text and so 0.
    const size_t Paren = Text.rfind(')');
    return Paren == std::string::npos || Paren + 2 >= Text.size() ? 0 : Text[Paren + 2];
}

TEST_F(FacadeClient, DisposeWaitsForANotificationBeingDelivered)
{
    auto ClientP = NewClient();
    std::atomic<bool> Entered{false}, SawDisposerBlocked{false}, DisposerReturned{false};
    std::atomic<bool> ReturnedDuringDelivery{false}, HandlerDone{false};
    // 0 means that the disposing thread has not announced itself yet; no thread of the process has
    // that id.
    std::atomic<pid_t> DisposerTid{0};
    ClientP->ConnectEvent.Add([&](QuillmorClient&, const std::shared_ptr<EventArgs>&) {
        Entered = true;
        // The disposing thread must block (on the proxy's lock) rather than return while this
        // delivery is under way.
        ::WaitFor([&] {
            const pid_t Tid = DisposerTid;
            // Looked at first, so that a Dispose that returned too early ends the wait at once.
            // Otherwise the wait ends when the thread is seen sleeping, which is how waiting for a
            // lock looks from outside.
            if (DisposerReturned) return true;
            if (Tid == 0) return false;
            const char State = ThreadState(Tid);
            return State == 'S' || State == 'D';
        });
        SawDisposerBlocked = !DisposerReturned;
        ReturnedDuringDelivery = DisposerReturned.load();
        // The last step of the handler. The disposing thread checks it right after Dispose, which
        // therefore must not return before the handler has finished.
        HandlerDone = true;
    });
    ClientP->Connect();
    // The disposing thread starts once the handler has been entered, so its Dispose is certain to
    // meet a delivery that is under way.
    ASSERT_TRUE(::WaitFor([&] { return Entered.load(); }));
    std::thread Disposer([&] {
        // The kernel's thread id is needed, since the directory under /proc/self/task is named
        // after it. It must be stored before Dispose, which is expected to block.
        DisposerTid = static_cast<pid_t>(::syscall(SYS_gettid));
        ClientP->Dispose();
        EXPECT_TRUE(HandlerDone);
        DisposerReturned = true;
    });
    Disposer.join();
    EXPECT_TRUE(SawDisposerBlocked);
    EXPECT_FALSE(ReturnedDuringDelivery);
}

// Records what reaches a sink.
class CRecordingSink : public IConnectionClientEvent
{
public:
    void Notify_Connect() override { Seen.push_back("Connect"); }
    void Notify_ConnectFail(uint32_t Code, const char*) override
    {
        Seen.push_back("ConnectFail " + Hex(Code));
    }
    void Notify_Break() override { Seen.push_back("Break"); }
    void Notify_Reconnect() override { Seen.push_back("Reconnect"); }
    void Notify_Disconnect(uint32_t Code, const char*) override
    {
        Seen.push_back("Disconnect " + Hex(Code));
    }
    void Notify_DisconnectFail(uint32_t Code, const char*) override
    {
        Seen.push_back("DisconnectFail " + Hex(Code));
    }
    void Notify_Statistics(const char*) override { Seen.push_back("Statistics"); }

    // Not locked: the test calls the proxy from its own thread, so notifications arrive there one
    // after another.
    std::vector<std::string> Seen;

private:
    // Pads to eight digits, so code 0 is recorded as "00000000"; with the closing zero that needs
    // 9 of the 16 bytes.
    static std::string Hex(uint32_t Code)
    {
        char Buf[16];
        std::snprintf(Buf, sizeof Buf, "%08x", Code);
        return Buf;
    }
};

TEST_F(FacadeClient, ProxyDropsNotificationsAfterRelease)
{
    using Proxy = QuillmorClientDotNetProxy<CBareClient>;
    CRecordingSink Sink;
    // The sink is declared before the proxy and so outlives it. The proxy is given a port and no
    // transport: 50104 is System's SSL port, from which the kind is worked out.
    TQmfRef<Proxy> ProxyP(new Proxy("host", "user", "pass", &Sink, 50104, m_ConfigP));
    EXPECT_EQ(ProxyP->TransportKind(), PortKindSsl);
    // Takes the reference that ReleaseClient gives back below. ProxyP holds another, so the proxy
    // still exists after the release and can be sent late notifications.
    ProxyP->AddRef();
    auto NotifyAll = [&] {
        ProxyP->Notify_Connect();
        ProxyP->Notify_ConnectFail(0x41100203);
        ProxyP->Notify_Break();
        ProxyP->Notify_Reconnect();
        ProxyP->Notify_Disconnect(0);
        ProxyP->Notify_DisconnectFail(0x41100001);
        ProxyP->Notify_Stats(TriClientStats());
    };
    EXPECT_TRUE(ProxyP->ClientNotReleased());
    NotifyAll();
    EXPECT_EQ(Sink.Seen, (std::vector<std::string>{"Connect", "ConnectFail 41100203", "Break",
                                                   "Reconnect", "Disconnect 00000000",
                                                   "DisconnectFail 41100001", "Statistics"}));
    const uint32_t Refs = ProxyP->RefCount();
    ProxyP->ReleaseClient();
    // The release gives up exactly one reference; dropping more would destroy the proxy while
    // ProxyP still points to it.
    EXPECT_EQ(ProxyP->RefCount(), Refs - 1);
    EXPECT_FALSE(ProxyP->ClientNotReleased());
    Sink.Seen.clear();
    // The same seven calls that were recorded before must now leave no trace, as when the
    // transport reports something while the client is being disposed.
    NotifyAll();
    EXPECT_TRUE(Sink.Seen.empty());
}

TEST_F(FacadeClient, ConnectionEventCodesAreSignExtended)
{
    // A code with the top bit set arrives negative, as the native code sign-extended.
    auto ClientP = NewClient();
    std::vector<int64_t> Codes;
    std::vector<std::string> Reasons;
    ClientP->DisconnectEvent.Add(
        [&](QuillmorClient&, const std::shared_ptr<ConnectionEventArgs>& A) {
            Codes.push_back(A->ResultCode());
            Reasons.push_back(A->Reason());
        });
    // The sink is driven directly, without a connection. The event is raised within the call, so
    // the two lists need no lock.
    QuillmorClientEvent Sink(*ClientP);
    Sink.Notify_Disconnect(0x84000008, "h:1: connection closed by the server");
    Sink.Notify_Disconnect(0x41100001, nullptr);
    // 0x84000008 as a signed 32-bit number is -2080374776 and keeps that value when widened.
    // 0x41100001 has its top bit clear and stays positive.
    EXPECT_EQ(Codes, (std::vector<int64_t>{int64_t(int32_t(0x84000008)), 0x41100001}));
    // A null reason reaches the handler as an empty string.
    EXPECT_EQ(Reasons, (std::vector<std::string>{"h:1: connection closed by the server", ""}));
}

// An interface client whose sink or proxy cannot be made.
class CFailingClient : public QuillmorInterfaceClient
{
public:
    // With SinkFails the sink's factory returns null. Otherwise a sink is made and the proxy's
    // factory throws, so the sink already exists when creation fails.
    CFailingClient(bool SinkFails, bool* SinkDestroyedP)
        : QuillmorInterfaceClient("Tavrin.QuillmorDotNet.FailingClient", "h", "u", "p",
                                  ModuleType::System, TransportType::Tcp)
    {
        struct CSink : QuillmorInterfaceEvent
        {
            explicit CSink(bool* FlagP) : m_FlagP(FlagP) {}
            // The flag is the sole evidence that the sink was deleted. It belongs to the test,
            // since the client is never fully built and cannot be asked.
            ~CSink() override { *m_FlagP = true; }
            bool* m_FlagP;
        };
        CreateNative([](const QuillmorProxyArgs&) -> QuillmorProxyLink* { throw std::bad_alloc(); },
                     [SinkFails, SinkDestroyedP]() -> QuillmorInterfaceEvent* {
                         if (SinkFails) return nullptr;
                         return new CSink(SinkDestroyedP);
                     });
    }
    // Does not run in this test: an exception leaving the constructor skips the class's own
    // destructor. The clean-up has to come from CreateNative or the base class.
    ~CFailingClient() override { Dispose(); }
};

TEST_F(FacadeClient, FailedCreationRaisesOutOfMemoryAndReleasesWhatWasMade)
{
    for (const bool SinkFails : {true, false}) {
        bool SinkDestroyed = false;
        // A null result and a std::bad_alloc both become OutOfMemoryException, with a text that
        // tells which of the two objects was missing.
        EXPECT_EQ(Raised<OutOfMemoryException>([&] {
                      CFailingClient Client(SinkFails, &SinkDestroyed);
                  }).Message(),
                  SinkFails ? "Internal client event object could not be created."
                            : "Internal proxy could not be created.");
        // A sink exists, and must have been deleted, just in the case where the proxy failed.
        EXPECT_EQ(SinkDestroyed, !SinkFails);
        EXPECT_EQ(Tri_ClientCount(), 0u);
    }
}

// A plain TEST without the fixture, so the transport has not been started. Creating the client
// still works; Connect is where it fails.
TEST(FacadeClientWithoutTransport, ConnectRaisesStoppedAndSaysToStartTheFramework)
{
    BareClient Client(TestConfig(), "127.0.0.1", "u", "p", ModuleType::System, TransportType::Tcp);
    EXPECT_EQ(FailCodeOf([&] { Client.Connect(); }), int64_t{TriRc::Stopped});
    // The second Connect fails in the same way, so the first left nothing half done. The text is
    // the usual one for the code with advice added after it.
    EXPECT_EQ(Raised<GeneralException>([&] { Client.Connect(); }).Message(),
              "Operation failed with code 0x41100007 (Stopped). The framework is not running: "
              "call QuillmorFramework::StartFramework() first.");
}

} // namespace
