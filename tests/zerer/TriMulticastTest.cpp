// Events cast by a served port to a multicast group reach the subscribed clients, decoded; a
// datagram for another protocol, an unknown PDU or of the wrong length is dropped.
#include "ZerER/TriMulticast.h"
#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriMcHandler.h"
#include "ZerER/CTriService.h"
#include "serverkit/CKitServer.h"
#include "support/KitFixture.h"
#include "support/ScriptedPeer.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

using namespace QmTest;

namespace {

// The probe, the served port, the subscription and the hand-made datagrams all use this one
// address; a sender and a receiver with different groups would never meet.
const char* const Group = "239.255.42.7";

sockaddr_in GroupAddr(uint16_t Port)
{
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_port = htons(Port);
    inet_pton(AF_INET, Group, &A.sin_addr);
    return A;
}

// A datagram sent on loopback to the group, as a server on this machine sends it.
bool SendDatagram(uint16_t Port, const Bytes& Data)
{
    // Each call opens and closes its own socket, so no option or state carries over from one
    // datagram to the next.
    const int Fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    in_addr If{};
    inet_pton(AF_INET, "127.0.0.1", &If);
    ::setsockopt(Fd, IPPROTO_IP, IP_MULTICAST_IF, &If, sizeof If);
    const sockaddr_in To = GroupAddr(Port);
    // True means that the kernel took the whole datagram, not that a member received it.
    const bool Ok =
        ::sendto(Fd, Data.data(), Data.size(), 0, reinterpret_cast<const sockaddr*>(&To),
                 sizeof To) == ssize_t(Data.size());
    ::close(Fd);
    return Ok;
}

// Whether this machine delivers a multicast datagram sent on loopback to a member on loopback;
// the reason when not.
std::string LoopbackMulticastProblem()
{
    const int Rx = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in Any{};
    // Address and port stay zero: the socket accepts datagrams for any local or joined address,
    // and the kernel picks a free port, which getsockname then writes back into Any for the send
    // below.
    Any.sin_family = AF_INET;
    socklen_t Len = sizeof Any;
    ip_mreq Req{};
    inet_pton(AF_INET, Group, &Req.imr_multiaddr);
    inet_pton(AF_INET, "127.0.0.1", &Req.imr_interface);
    std::string Problem;
    // The steps depend on each other, so the chain stops at the first that fails and keeps its
    // reason; an empty Problem at the end means that all of them worked.
    if (::bind(Rx, reinterpret_cast<sockaddr*>(&Any), sizeof Any) != 0 ||
        ::getsockname(Rx, reinterpret_cast<sockaddr*>(&Any), &Len) != 0)
        Problem = std::string("cannot bind a datagram socket: ") + std::strerror(errno);
    else if (::setsockopt(Rx, IPPROTO_IP, IP_ADD_MEMBERSHIP, &Req, sizeof Req) != 0)
        Problem = std::string("cannot join a group on loopback: ") + std::strerror(errno);
    else if (!SendDatagram(ntohs(Any.sin_port), Bytes{1, 2, 3, 4}))
        Problem = std::string("cannot send to a group on loopback: ") + std::strerror(errno);
    else {
        // Waits up to 2 seconds for the datagram to become readable; poll returns 0 when the time
        // runs out. Its arrival is enough, so its content is not read.
        pollfd P{Rx, POLLIN, 0};
        if (::poll(&P, 1, 2000) != 1) Problem = "a datagram sent to a group on loopback never came";
    }
    ::close(Rx);
    return Problem;
}

class Multicast : public KitTest
{
protected:
    void SetUp() override
    {
        // The probe uses plain sockets only and runs before the transport is set up; GTEST_SKIP
        // returns from SetUp, so on a machine without loopback multicast neither the interface
        // setting nor the base set-up is reached.
        const std::string Problem = LoopbackMulticastProblem();
        if (!Problem.empty())
            GTEST_SKIP() << "multicast over loopback is not available: " << Problem;
        Tri_SetMcInterface("127.0.0.1");
        TransportTest::SetUp();
    }
    // googletest calls this after a skipped SetUp too, so it must not rely on anything that SetUp
    // made.
    void TearDown() override
    {
        Tri_SetMcInterface(nullptr);
        KitTest::TearDown();
    }
};

TEST_F(Multicast, ACastEventReachesASubscribedClientAndStrangersAreDropped)
{
    const TriConfig* ConfigP = TestConfig();
    m_Kit = std::make_unique<CKitServer>(TestKitProtocol(ConfigP));
    ASSERT_EQ(m_Kit->Serve(0, TriServer_Tcp, Group), 0u);
    // Serve was given port 0, so the real number is known only now. The client connects to it over
    // TCP, and the hand-made datagrams go to the same number in the group.
    const uint16_t Port = m_Kit->Port();
    TQmfRef<CTestClient> ClientP(new CTestClient(ConfigP, TQmfRef<CQmfLogSink>(m_LogP.Get())));
    ASSERT_EQ(ClientP->ConnectTo(Port), 0u);
    ASSERT_TRUE(ClientP->WaitNote(ClientNote::Connect));
    ASSERT_EQ(ClientP->SubscribeMC(Group), 0u);
    // A datagram sent before the group is joined is lost for good, so nothing is sent until the
    // handler reports itself registered. It is looked at on the task thread, and the null check
    // covers the time before a handler exists.
    ASSERT_TRUE(WaitFor([&] {
        return OnTask([&] {
                   CTriMcHandler* McP = ClientP->_McHandlerP();
                   return uint32_t(McP && McP->Registered());
               }) == 1;
    }));

    // Dropped: another protocol's tag, an unknown PDU id, a wrong length, a request, no EnvM.
    auto Evt = MakeEvt(0x01020304, 0x0A0B0C0D);
    const Bytes Body = CWire().U32(0x01020304).U32(0x0A0B0C0D);
    auto Datagram = [&](uint8_t Tag1, uint16_t PduID, uint16_t Len, const Bytes& B) {
        return CWire().U8(0xF6).U8(TestTag0).U8(Tag1).U8(0).U16(PduID).U16(Len).Raw(B).Data();
    };
    // The five strangers go out ahead of the cast event and nothing waits for them: one that got
    // through would show up as a wrong first inbound or in the counts at the end.
    ASSERT_TRUE(SendDatagram(Port, Datagram(TestTag1 + 1, TestEvt, 8, Body)));
    ASSERT_TRUE(SendDatagram(Port, Datagram(TestTag1, 0x8999, 8, Body)));
    ASSERT_TRUE(SendDatagram(Port, Datagram(TestTag1, TestEvt, 12, Body)));
    ASSERT_TRUE(SendDatagram(Port, Datagram(TestTag1, TestReq, 8, Body)));
    ASSERT_TRUE(SendDatagram(Port, CWire().U8(0xF7).Zeros(15).Data()));
    // Cast by the port: decoded before the client sees it.
    ASSERT_EQ(m_Kit->ServiceP()->CastEvt(ConfigP->Tag, Evt), 0u);
    Inbound In;
    ASSERT_TRUE(ClientP->NextInbound(&In));
    EXPECT_FALSE(In.RspP);
    EXPECT_EQ(In.PduP->PduID(), TestEvt);
    EXPECT_EQ(Value1(In.PduP), 0x01020304u);
    EXPECT_EQ(Value2(In.PduP), 0x0A0B0C0Du);
    // A well-formed datagram from the same hand-made sender does arrive, so the earlier ones were
    // dropped for their content and not for their origin.
    ASSERT_TRUE(SendDatagram(Port, Datagram(TestTag1, TestEvt, 8, CWire().U32(5).U32(6))));
    ASSERT_TRUE(ClientP->NextInbound(&In));
    EXPECT_EQ(Value2(In.PduP), 6u);
    // One cast event and one hand-made event make 2; with the five strangers let through it would
    // be 7.
    EXPECT_EQ(ClientP->InboundCount(), 2u);
    EXPECT_EQ(OnTask([&] { return ClientP->_McHandlerP()->Delivered(); }), 2u);
}

TEST_F(Multicast, SubscriptionsOutliveABreakAndBadTargetsAreRefused)
{
    const TriConfig* ConfigP = TestConfig();
    m_Kit =
        std::make_unique<CKitServer>(TestKitProtocol(ConfigP), TQmfRef<CQmfLogSink>(m_LogP.Get()));
    ASSERT_EQ(m_Kit->Serve(0, TriServer_Tcp, Group), 0u);
    EXPECT_EQ(m_Kit->ServiceP()->SetCastAddr("10.0.0.1"), QmfRc::BadParam);
    EXPECT_TRUE(m_LogP->Has("Failed to set multicast address"));
    TQmfRef<CTestClient> ClientP(new CTestClient(ConfigP, TQmfRef<CQmfLogSink>(m_LogP.Get())));
    ASSERT_EQ(ClientP->ConnectTo(m_Kit->Port()), 0u);
    ASSERT_TRUE(ClientP->WaitNote(ClientNote::Connect));
    // The only subscription of this test, made before the cut and not repeated after the
    // reconnect; the event received at the end therefore depends on its surviving the break.
    ClientP->SubscribeMC(Group);
    m_Kit->OnTask([&] { m_Kit->LastSession()->CutNow(); });
    ASSERT_TRUE(ClientP->WaitNote(ClientNote::Reconnect));
    ASSERT_TRUE(WaitFor([&] {
        return OnTask([&] {
                   CTriMcHandler* McP = ClientP->_McHandlerP();
                   return uint32_t(McP && McP->Registered());
               }) == 1;
    }));
    m_Kit->ServiceP()->CastEvt(ConfigP->Tag, MakeEvt(7, 8));
    Inbound In;
    ASSERT_TRUE(ClientP->NextInbound(&In));
    EXPECT_EQ(Value1(In.PduP), 7u);
}

} // namespace
