// Reading a password from the environment or, without echo, from the terminal.
#include "qmcli/Password.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// The longest line kept; the rest of a longer line is read and dropped.
constexpr size_t MaxSecretLen = 4096;

// The terminal whose echo is off, for the signal handler that turns it back on.
int g_TtyFd = -1;
termios g_SavedTty;
volatile sig_atomic_t g_EchoOff = 0;

const int RestoreSignals[] = {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGTSTP};
struct sigaction g_OldActions[sizeof RestoreSignals / sizeof RestoreSignals[0]];

void RestoreAndRaise(int Sig)
{
    if (g_EchoOff) ::tcsetattr(g_TtyFd, TCSAFLUSH, &g_SavedTty);
    g_EchoOff = 0;
    for (size_t i = 0; i < sizeof RestoreSignals / sizeof RestoreSignals[0]; ++i)
        if (RestoreSignals[i] == Sig) ::sigaction(Sig, &g_OldActions[i], nullptr);
    ::raise(Sig);
}

class CEchoOff
{
public:
    CEchoOff(int Fd, const termios& Saved)
    {
        g_TtyFd = Fd;
        g_SavedTty = Saved;
        struct sigaction Act;
        std::memset(&Act, 0, sizeof Act);
        Act.sa_handler = RestoreAndRaise;
        ::sigemptyset(&Act.sa_mask);
        for (size_t i = 0; i < sizeof RestoreSignals / sizeof RestoreSignals[0]; ++i)
            ::sigaction(RestoreSignals[i], &Act, &g_OldActions[i]);
        termios Quiet = Saved;
        Quiet.c_lflag &= ~tcflag_t(ECHO | ECHOE | ECHOK | ECHONL);
        g_EchoOff = 1;
        ::tcsetattr(Fd, TCSAFLUSH, &Quiet);
    }
    ~CEchoOff()
    {
        if (g_EchoOff) ::tcsetattr(g_TtyFd, TCSAFLUSH, &g_SavedTty);
        g_EchoOff = 0;
        for (size_t i = 0; i < sizeof RestoreSignals / sizeof RestoreSignals[0]; ++i)
            ::sigaction(RestoreSignals[i], &g_OldActions[i], nullptr);
    }
    CEchoOff(const CEchoOff&) = delete;
    CEchoOff& operator=(const CEchoOff&) = delete;
};

void WriteAll(int Fd, const char* TextP, size_t Len)
{
    while (Len > 0) {
        const ssize_t n = ::write(Fd, TextP, Len);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        TextP += n;
        Len -= size_t(n);
    }
}

// Bytes up to the line end; false at end of input or on an error before it.
bool ReadLine(int Fd, std::string& Line)
{
    for (;;) {
        char c;
        const ssize_t n = ::read(Fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        if (c == '\n') break;
        if (Line.size() < MaxSecretLen) Line += c;
    }
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    return true;
}

} // namespace

CSecret& CSecret::operator=(CSecret&& Other) noexcept
{
    Wipe();
    m_Text = std::move(Other.m_Text);
    Other.Wipe();
    return *this;
}

CSecret::CSecret(std::string Text) : m_Text(std::move(Text))
{
    WipeString(Text);
}

void CSecret::WipeString(std::string& Text) noexcept
{
    // The whole buffer, not only the text: a string moved from keeps the characters of a short
    // text in its own buffer while it reports itself empty. Within the capacity nothing is
    // allocated.
    Text.resize(Text.capacity());
    ::explicit_bzero(Text.data(), Text.size());
    Text.clear();
}

void CSecret::Wipe() noexcept
{
    WipeString(m_Text);
}

std::optional<CSecret> ReadHiddenLine(const char* PromptP)
{
    const int Fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (Fd < 0) return std::nullopt;
    termios Saved;
    if (::tcgetattr(Fd, &Saved) != 0) {
        ::close(Fd);
        return std::nullopt;
    }
    std::string Line;
    Line.reserve(MaxSecretLen);
    bool Complete;
    {
        CEchoOff Quiet(Fd, Saved);
        if (PromptP) WriteAll(Fd, PromptP, std::strlen(PromptP));
        Complete = ReadLine(Fd, Line);
        WriteAll(Fd, "\n", 1);
    }
    ::close(Fd);
    CSecret Secret(std::move(Line));
    if (!Complete) return std::nullopt;
    return Secret;
}

std::optional<CSecret> ResolvePassword(const char* PromptP)
{
    if (const char* EnvP = std::getenv(QmcliPasswordEnvVar)) return CSecret(EnvP);
    return ReadHiddenLine(PromptP);
}
