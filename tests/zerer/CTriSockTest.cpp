// What every stream does once closed: a second Close leaves alone whatever now has its old
// handle, and reads and writes fail.
#include "ZerER/CTriSockSsl.h"
#include "ZerER/CTriSockTcp.h"
#include "support/ActorTestSupport.h"
#include "support/TcpPair.h"
#include "support/TlsDrive.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

// One kind of stream to test. Make hands the descriptor to a new stream, which the caller must
// delete.
struct TcpCloseCase
{
    const char* Name;
    std::function<CTriSock*(int Fd)> Make;
};

void PrintTo(const TcpCloseCase& C, std::ostream* OsP)
{
    *OsP << C.Name;
}

class TriSockClose : public ::testing::TestWithParam<TcpCloseCase>
{
protected:
    AceScope m_Ace;
};

TEST_P(TriSockClose, SecondCloseDoesNothing)
{
    QmTest::CTcpPair Pair;
    ASSERT_TRUE(Pair.Ok());
    // The number is noted before TakeA hands the descriptor over, because GetHandle no longer
    // gives it after Close.
    const int Fd = Pair.A();
    std::unique_ptr<CTriSock> Sock(GetParam().Make(Pair.TakeA()));
    ASSERT_TRUE(Sock->IsOpen());
    Sock->Close();
    EXPECT_FALSE(Sock->IsOpen());
    EXPECT_EQ(Sock->GetHandle(), ACE_INVALID_HANDLE);

    // Another descriptor takes the freed number; closing again must not touch it.
    const int Reused = ::dup2(Pair.B(), Fd);
    ASSERT_EQ(Reused, Fd);
    Sock->Close();
    // The destructor is a further chance to close the old number, so it too runs before the check.
    Sock.reset();
    // fcntl returns -1 for a descriptor that is not open, so any other result shows that the
    // reused one survived.
    EXPECT_NE(::fcntl(Reused, F_GETFD), -1);
    ::close(Reused);
}

TEST_P(TriSockClose, ClosedStreamNeitherReadsNorWrites)
{
    QmTest::CTcpPair Pair;
    ASSERT_TRUE(Pair.Ok());
    std::unique_ptr<CTriSock> Sock(GetParam().Make(Pair.TakeA()));
    Sock->Close();
    char Buf[4] = {};
    EXPECT_EQ(Sock->SendData(Buf, sizeof Buf), -1);
    // A closed stream must read as a failure, not as 0, which would look like an orderly close by
    // the peer.
    EXPECT_EQ(Sock->Rx(Buf, sizeof Buf), -1);
    EXPECT_STRNE(Sock->FailureText(), "");
    EXPECT_FALSE(Sock->RxPending());
}

INSTANTIATE_TEST_SUITE_P(
    Streams, TriSockClose,
    ::testing::Values(TcpCloseCase{"Tcp", [](int Fd) -> CTriSock* { return new CTriSockTcp(Fd); }},
                      TcpCloseCase{"Ssl",
                                   [](int Fd) -> CTriSock* {
                                       // Static, because the stream gets only a raw pointer: the
                                       // context is built on first use and outlives each stream
                                       // made here.
                                       static auto CtxP = QmTest::TlsContext();
                                       return new CTriSockSsl(Fd, CTriSockSsl::RoleClient,
                                                              CtxP.get());
                                   }}),
    [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
