// The actors' epoll reactor: registrations and their masks, readiness of registrations that
// ended within a pass, upcalls that end their registration, handles above FD_SETSIZE, timers on
// a clock the test moves, and what destruction closes. Each test makes its reactor after its
// handlers, so that what the reactor closes on destruction still exists.
#include "Qmf/CQmfManualTime.h"
#include "qmf/CQmfReactor.h"
#include "support/ActorTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>

namespace {

// Counts its callbacks; OnInput runs inside handle_input, whose result it gives.
class CProbe : public ACE_Event_Handler
{
public:
    explicit CProbe(ACE_HANDLE Handle = ACE_INVALID_HANDLE) : m_Handle(Handle) {}
    ACE_HANDLE get_handle() const override { return m_Handle; }
    int handle_input(ACE_HANDLE) override
    {
        ++m_Inputs;
        return m_OnInput ? m_OnInput() : 0;
    }
    int handle_output(ACE_HANDLE) override
    {
        ++m_Outputs;
        return 0;
    }
    int handle_timeout(const ACE_Time_Value&, const void*) override
    {
        ++m_Timeouts;
        return 0;
    }
    int handle_close(ACE_HANDLE, ACE_Reactor_Mask Mask) override
    {
        m_Closes.push_back(Mask);
        return 0;
    }

    ACE_HANDLE m_Handle;
    std::function<int()> m_OnInput;
    int m_Inputs = 0, m_Outputs = 0, m_Timeouts = 0;
    std::vector<ACE_Reactor_Mask> m_Closes;
};

// A pipe holding one byte: its read end stays readable.
struct ReadablePipe
{
    ReadablePipe()
    {
        EXPECT_EQ(::pipe2(Fds, O_CLOEXEC), 0);
        EXPECT_EQ(::write(Fds[1], "x", 1), 1);
    }
    ~ReadablePipe()
    {
        for (int Fd : Fds)
            if (Fd >= 0) ::close(Fd);
    }
    int Fds[2] = {-1, -1};
};

constexpr ACE_Reactor_Mask Read = ACE_Event_Handler::READ_MASK;
constexpr ACE_Reactor_Mask Write = ACE_Event_Handler::WRITE_MASK;
constexpr ACE_Reactor_Mask DontCall = ACE_Event_Handler::DONT_CALL;

struct Reactor : ::testing::Test
{
    AceScope Ace;
};

TEST_F(Reactor, AHandleBelongsToOneHandlerAndAnInvalidOneIsRefused)
{
    ReadablePipe P;
    CProbe A(P.Fds[0]), B(P.Fds[0]);
    CQmfReactor R;
    EXPECT_TRUE(R.Register(P.Fds[0], &A, Read));
    EXPECT_FALSE(R.Register(P.Fds[0], &B, Read));
    EXPECT_FALSE(R.Register(ACE_INVALID_HANDLE, &B, Read));
    EXPECT_FALSE(R.Remove(P.Fds[1], Read));
    EXPECT_EQ(R.RunPass(0), 1);
    EXPECT_EQ(A.m_Inputs, 1);
    EXPECT_EQ(B.m_Inputs, 0);
    EXPECT_TRUE(R.Remove(P.Fds[0], Read | DontCall));
    EXPECT_TRUE(A.m_Closes.empty());
}

// Whichever of two ready handles runs first removes the other and registers a third handler on
// another file under the other's number: neither the removed one nor the newcomer hears of the
// old readiness in that pass.
TEST_F(Reactor, ReadinessOfARegistrationThatEndedInThePassIsDropped)
{
    ReadablePipe P1, P2;
    CProbe A(P1.Fds[0]), B(P2.Fds[0]), C;
    CQmfReactor R;
    ReadablePipe Newer;
    bool Taken = false;
    auto TakeOver = [&](CProbe& Other, ReadablePipe& Pipe) {
        return [&] {
            if (Taken) return 0;
            Taken = true;
            const int Old = Other.m_Handle;
            R.Remove(Old, Read | DontCall);
            Pipe.Fds[0] = -1;
            C.m_Handle = ::dup2(Newer.Fds[0], Old);
            R.Register(C.m_Handle, &C, Read);
            return 0;
        };
    };
    A.m_OnInput = TakeOver(B, P2);
    B.m_OnInput = TakeOver(A, P1);
    ASSERT_TRUE(R.Register(P1.Fds[0], &A, Read));
    ASSERT_TRUE(R.Register(P2.Fds[0], &B, Read));
    EXPECT_EQ(R.RunPass(0), 1);
    EXPECT_EQ(A.m_Inputs + B.m_Inputs, 1);
    EXPECT_EQ(C.m_Inputs, 0);
    EXPECT_EQ(R.RunPass(0), 2);
    EXPECT_EQ(C.m_Inputs, 1);
    ::close(C.m_Handle);
}

TEST_F(Reactor, AnInputCallbackReturningMinusOneEndsItsRegistrationWithHandleClose)
{
    ReadablePipe P;
    CProbe A(P.Fds[0]);
    CQmfReactor R;
    A.m_OnInput = [] { return -1; };
    ASSERT_TRUE(R.Register(P.Fds[0], &A, Read));
    EXPECT_EQ(R.RunPass(0), 1);
    EXPECT_EQ(A.m_Closes, (std::vector<ACE_Reactor_Mask>{Read | ACE_Event_Handler::ACCEPT_MASK}));
    EXPECT_EQ(R.RunPass(0), 0);
    EXPECT_TRUE(R.WatchesAtMost(0));
    A.m_OnInput = nullptr;
    EXPECT_TRUE(R.Register(P.Fds[0], &A, Read));
    EXPECT_EQ(R.RunPass(0), 1);
}

// An edge-triggered handle is reported once for each write to it, though nobody reads it; a
// handle registered already cannot be made edge-triggered.
TEST_F(Reactor, AnEdgeTriggeredHandleIsReportedOncePerWriteWithoutBeingRead)
{
    const int Wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    ASSERT_NE(Wake, -1);
    CProbe A(Wake);
    CQmfReactor R;
    ASSERT_TRUE(R.RegisterEdge(Wake, &A));
    EXPECT_FALSE(R.RegisterEdge(Wake, &A));
    EXPECT_EQ(R.RunPass(0), 0);
    for (int Writes = 1; Writes <= 3; ++Writes) {
        ASSERT_EQ(::eventfd_write(Wake, 1), 0);
        EXPECT_EQ(R.RunPass(0), 1);
        EXPECT_EQ(R.RunPass(0), 0);
        EXPECT_EQ(A.m_Inputs, Writes);
    }
    EXPECT_TRUE(R.Remove(Wake, Read | DontCall));
    ::close(Wake);
}

// Output comes before input within a pass, as long as write interest is asked for; a handle
// with no interest left is not watched, even when its peer has gone.
TEST_F(Reactor, WriteInterestComesAndGoesWithoutEndingTheRegistration)
{
    int Pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Pair), 0);
    CProbe A(Pair[0]);
    CQmfReactor R;
    ASSERT_TRUE(R.Register(Pair[0], &A, Read));
    EXPECT_EQ(R.RunPass(0), 0);
    ASSERT_TRUE(R.ScheduleWakeup(Pair[0], Write));
    std::vector<std::string> Order;
    A.m_OnInput = [&] {
        Order.push_back(A.m_Outputs == 2 ? "input after output" : "input");
        char Byte;
        return ::read(Pair[0], &Byte, 1) == 1 ? 0 : -1;
    };
    EXPECT_EQ(R.RunPass(0), 1);
    ASSERT_EQ(::write(Pair[1], "x", 1), 1);
    EXPECT_EQ(R.RunPass(0), 2);
    EXPECT_EQ(Order, (std::vector<std::string>{"input after output"}));
    ASSERT_TRUE(R.CancelWakeup(Pair[0], Write));
    EXPECT_EQ(R.RunPass(0), 0);
    EXPECT_EQ(A.m_Outputs, 2);
    ASSERT_TRUE(R.CancelWakeup(Pair[0], Read));
    ::close(Pair[1]);
    EXPECT_EQ(R.RunPass(0), 0);
    EXPECT_TRUE(R.WatchesAtMost(0));
    A.m_OnInput = nullptr;
    EXPECT_TRUE(R.ScheduleWakeup(Pair[0], Read));
    EXPECT_EQ(R.RunPass(0), 1);
    EXPECT_TRUE(A.m_Closes.empty());
    R.Remove(Pair[0], Read | DontCall);
    ::close(Pair[0]);
}

TEST_F(Reactor, HandlesAboveFdSetSizeAreWatched)
{
    rlimit Limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &Limit), 0);
    const int Wanted = 4 * FD_SETSIZE;
    if (Limit.rlim_cur <= rlim_t(Wanted))
        GTEST_SKIP() << "the descriptor limit " << Limit.rlim_cur << " is not above " << Wanted;
    ReadablePipe P;
    const int High = ::fcntl(P.Fds[0], F_DUPFD_CLOEXEC, Wanted);
    ASSERT_GE(High, Wanted);
    CProbe A(High);
    CQmfReactor R;
    ASSERT_TRUE(R.Register(High, &A, Read));
    EXPECT_EQ(R.RunPass(0), 1);
    EXPECT_EQ(A.m_Inputs, 1);
    R.Remove(High, Read | DontCall);
    ::close(High);
}

TEST_F(Reactor, TimersRunOnTheGivenClock)
{
    CQmfManualTime Clock(ACE_Time_Value(1000));
    CProbe Repeating, Once, Cancelled;
    CQmfReactor R(&Clock);
    ASSERT_NE(R.ScheduleTimer(&Repeating, nullptr, 250000, 250000), -1);
    ASSERT_NE(R.ScheduleTimer(&Once, nullptr, 0, 0), -1);
    const long CancelledId = R.ScheduleTimer(&Cancelled, nullptr, 250000, 0);
    EXPECT_EQ(R.RunPass(0), 1);
    EXPECT_EQ(Once.m_Timeouts, 1);
    EXPECT_EQ(R.RunPass(0), 0);
    EXPECT_TRUE(R.CancelTimer(CancelledId));
    EXPECT_FALSE(R.CancelTimer(CancelledId));
    for (int Step = 1; Step <= 3; ++Step) {
        Clock.Advance(ACE_Time_Value(0, 249999));
        EXPECT_EQ(R.RunPass(0), 0);
        Clock.Advance(ACE_Time_Value(0, 1));
        EXPECT_EQ(R.RunPass(0), 1);
        EXPECT_EQ(Repeating.m_Timeouts, Step);
    }
    EXPECT_EQ(Cancelled.m_Timeouts, 0);
    EXPECT_TRUE(Cancelled.m_Closes.empty());
}

TEST_F(Reactor, DestructionClosesTheHandlersStillRegisteredOrTimed)
{
    ReadablePipe P;
    CProbe Registered(P.Fds[0]), Timed, Removed(P.Fds[1]);
    {
        CQmfReactor R;
        ASSERT_TRUE(R.Register(P.Fds[0], &Registered, Read));
        ASSERT_TRUE(R.ScheduleWakeup(P.Fds[0], Write));
        ASSERT_TRUE(R.Register(P.Fds[1], &Removed, Write));
        ASSERT_TRUE(R.Remove(P.Fds[1], Write | DontCall));
        ASSERT_NE(R.ScheduleTimer(&Timed, nullptr, 60000000, 0), -1);
    }
    EXPECT_EQ(Registered.m_Closes, (std::vector<ACE_Reactor_Mask>{Read | Write}));
    EXPECT_EQ(Timed.m_Closes, (std::vector<ACE_Reactor_Mask>{ACE_Event_Handler::TIMER_MASK}));
    EXPECT_TRUE(Removed.m_Closes.empty());
}

} // namespace
