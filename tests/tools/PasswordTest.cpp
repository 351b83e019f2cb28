// The connection password: taken from the environment, or read on a terminal without echo, the
// terminal restored afterwards even when the prompt is interrupted.
#include "qmcli/Password.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>

namespace {

// What the child reports through its pipe: "<found>|<password>|<echo restored>".
std::string ChildReport()
{
    const std::optional<CSecret> Secret = ResolvePassword("Password: ");
    // The leading digit tells no password ("0|") from an empty one ("1|").
    std::string Report = Secret ? "1|" + Secret->Text() : "0|";
    termios Now;
    // /dev/tty is the controlling terminal whatever the standard streams are; without one the open
    // fails and the report ends in "-".
    const int Tty = ::open("/dev/tty", O_RDONLY | O_NOCTTY);
    // Read after ResolvePassword has returned, so it shows the state the prompt left behind.
    Report += Tty >= 0 && ::tcgetattr(Tty, &Now) == 0 && (Now.c_lflag & ECHO) ? "|echo" : "|-";
    return Report;
}

// _exit skips the exit handlers and buffered output that the forked child inherited from the test
// program.
[[noreturn]] void ReportAndExit(int Fd)
{
    const std::string Report = ChildReport();
    (void)!::write(Fd, Report.data(), Report.size());
    ::_exit(0);
}

std::string ReadAll(int Fd)
{
    std::string Out;
    char Buf[256];
    ssize_t n;
    // End of file comes once every write end is closed, which is why callers close their own copy
    // of it first. An interrupted read is retried.
    while ((n = ::read(Fd, Buf, sizeof Buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) Out.append(Buf, size_t(n));
    return Out;
}

// Reads the terminal's output until it holds Text or 30 seconds pass.
bool ReadUntil(int Master, const std::string& Text, std::string& Seen)
{
    // One deadline covers all rounds, so output trickling in cannot extend the wait.
    const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Seen.find(Text) == std::string::npos) {
        const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(
            End - std::chrono::steady_clock::now());
        if (Left.count() <= 0) return false;
        pollfd P{Master, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the deadline check, which ends the loop.
        if (::poll(&P, 1, int(Left.count())) <= 0) continue;
        char Buf[256];
        const ssize_t n = ::read(Master, Buf, sizeof Buf);
        if (n <= 0) return false;
        Seen.append(Buf, size_t(n));
    }
    return true;
}

// Drains the terminal until the child has closed it.
void Drain(int Master, std::string& Seen)
{
    char Buf[256];
    ssize_t n;
    // On Linux the master's read fails with EIO once the other side is closed, so an error ends
    // the loop just as end of file does.
    while ((n = ::read(Master, Buf, sizeof Buf)) > 0)
        Seen.append(Buf, size_t(n));
}

// When the pipe cannot be made the fields keep -1, which SetUp catches by asking for a positive
// Pid.
struct PtyChild
{
    pid_t Pid = -1;
    int Master = -1;
    int Report = -1;
};

PtyChild StartOnTerminal()
{
    PtyChild C;
    int Pipe[2];
    if (::pipe(Pipe) != 0) return C;
    // forkpty makes the new terminal the child's controlling one, so /dev/tty opens it there. The
    // report travels through the separate pipe and does not mix with the screen.
    C.Pid = ::forkpty(&C.Master, nullptr, nullptr, nullptr);
    if (C.Pid == 0) {
        ::close(Pipe[0]);
        ::unsetenv(QmcliPasswordEnvVar);
        ReportAndExit(Pipe[1]);
    }
    ::close(Pipe[1]);
    C.Report = Pipe[0];
    return C;
}

// Returns the raw wait status; callers take it apart with WIFEXITED or WIFSIGNALED.
int Wait(pid_t Pid)
{
    int Status = 0;
    while (::waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
    }
    return Status;
}

TEST(Password, TheEnvironmentVariableWinsEvenWhenEmpty)
{
    for (const char* Value : {"from env", ""}) {
        ::setenv(QmcliPasswordEnvVar, Value, 1);
        const std::optional<CSecret> Secret = ResolvePassword();
        ASSERT_TRUE(Secret.has_value());
        EXPECT_EQ(Secret->Text(), Value);
    }
    ::unsetenv(QmcliPasswordEnvVar);
}

TEST(Password, WithoutVariableOrTerminalThereIsNone)
{
    int Pipe[2];
    ASSERT_EQ(::pipe(Pipe), 0);
    // Forked so that setsid detaches the child alone; it would also fail in a process group
    // leader, which a fresh child is not.
    const pid_t Pid = ::fork();
    ASSERT_GE(Pid, 0);
    if (Pid == 0) {
        ::close(Pipe[0]);
        ::setsid(); // no controlling terminal from here on
        ::unsetenv(QmcliPasswordEnvVar);
        ReportAndExit(Pipe[1]);
    }
    ::close(Pipe[1]);
    const std::string Report = ReadAll(Pipe[0]);
    ::close(Pipe[0]);
    const int Status = Wait(Pid);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
    EXPECT_EQ(Report, "0||-");
}

// A child asking for the password on a terminal of its own, its prompt already shown.
class PasswordPrompt : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Child = StartOnTerminal();
        ASSERT_GT(m_Child.Pid, 0);
        // Keys typed before the prompt could still be echoed, so the tests start once it has been
        // seen.
        ASSERT_TRUE(ReadUntil(m_Child.Master, "Password: ", m_Screen)) << m_Screen;
    }
    void TearDown() override
    {
        ::close(m_Child.Master);
        ::close(m_Child.Report);
    }

    PtyChild m_Child;
    std::string m_Screen;
};

TEST_F(PasswordPrompt, IsReadWithoutEcho)
{
    // Enter sends a carriage return, which the terminal turns into the line end.
    const std::string Typed = "s3cret word\r";
    ASSERT_EQ(::write(m_Child.Master, Typed.data(), Typed.size()), ssize_t(Typed.size()));
    const std::string Report = ReadAll(m_Child.Report);
    Drain(m_Child.Master, m_Screen);
    const int Status = Wait(m_Child.Pid);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
    EXPECT_EQ(Report, "1|s3cret word|echo");
    EXPECT_EQ(m_Screen.find("s3cret"), std::string::npos) << m_Screen;
    // The whole screen is compared: the prompt and a line end, which the terminal writes as
    // "\r\n", but nothing in place of the typed characters.
    EXPECT_EQ(m_Screen, "Password: \r\n");
}

TEST_F(PasswordPrompt, AnInterruptGivesTheTerminalItsEchoBack)
{
    termios During;
    ASSERT_EQ(::tcgetattr(m_Child.Master, &During), 0);
    EXPECT_EQ(During.c_lflag & ECHO, 0u);
    // Taken from the terminal's settings and not assumed; written to the master, it makes the
    // terminal raise SIGINT in the child.
    const char Interrupt = static_cast<char>(During.c_cc[VINTR]);
    ASSERT_EQ(::write(m_Child.Master, "par", 3), 3);
    ASSERT_EQ(::write(m_Child.Master, &Interrupt, 1), 1);
    const int Status = Wait(m_Child.Pid);
    // The child must die of the signal itself, not exit with a code of its own.
    EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGINT) << Status;
    termios After;
    // The master is still open, so the settings can be read after the child is gone.
    ASSERT_EQ(::tcgetattr(m_Child.Master, &After), 0);
    EXPECT_NE(After.c_lflag & ECHO, 0u);
    // Empty because the child ended inside the prompt, before ReportAndExit could write.
    EXPECT_EQ(ReadAll(m_Child.Report), "");
}

} // namespace
