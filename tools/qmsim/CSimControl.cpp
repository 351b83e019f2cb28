// The control socket: listening, the owner's connections, reading a request with its bounds and
// answering each of its commands.
#include "qmsim/CSimControl.h"

#include "Qmf/CQmfCfgFile.h"
#include "Qmf/CQmfCfgNode.h"
#include "Qmf/CQmfCfgValue.h"
#include "Qmf/CQmfParseException.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace {

// Serves text commands over a Unix socket, and holds the client side, Send, as well. The
// constructor opens the socket and starts a thread in Run, which takes one connection at a time,
// drops peers of another user and passes the rest to Serve. Serve reads the whole request up to
// the peer's end of stream, and Answer parses it and calls the command function for each node,
// giving one line per command. The command function thus runs on the socket's thread. The
// destructor wakes that thread through a pipe and joins it.
std::string LineOf(uint32_t LineNum)
{
    return LineNum == QmfNoLine ? std::string() : "line " + std::to_string(LineNum + 1) + ": ";
}

// One line of an answer: line ends and other control characters become blanks.
std::string OneLine(std::string Text)
{
    // Compared as unsigned, since bytes from 0x80 up are negative where char is signed and UTF-8
    // text would turn into blanks.
    for (char& C : Text)
        if (static_cast<unsigned char>(C) < 0x20) C = ' ';
    return Text;
}

// The request, read until the peer shuts its side; false when it is too long, or the peer takes
// too long or fails.
bool ReadRequest(int Fd, std::string* TextP)
{
    // One deadline for the whole request, so a peer sending a byte now and then cannot extend it.
    const auto End =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(CSimControl::ReadTimeoutMs);
    char Buf[4096];
    for (;;) {
        const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(
            End - std::chrono::steady_clock::now());
        pollfd P{Fd, POLLIN, 0};
        // The time left is tested first because poll takes a negative timeout as wait without end.
        if (Left.count() <= 0 || ::poll(&P, 1, int(Left.count())) <= 0) return false;
        const ssize_t N = ::read(Fd, Buf, sizeof Buf);
        if (N < 0 && errno == EINTR) continue;
        if (N < 0) return false;
        if (N == 0) return true;
        // Tested before appending, so the text never exceeds MaxRequest; a request of exactly that
        // size passes.
        if (TextP->size() + size_t(N) > CSimControl::MaxRequest) return false;
        TextP->append(Buf, size_t(N));
    }
}

void WriteAll(int Fd, const std::string& Text)
{
    size_t Done = 0;
    while (Done < Text.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error return; otherwise SIGPIPE could end the
        // process. A send may take only part of the text, hence the loop.
        const ssize_t N = ::send(Fd, Text.data() + Done, Text.size() - Done, MSG_NOSIGNAL);
        if (N < 0 && errno == EINTR) continue;
        if (N <= 0) return;
        Done += size_t(N);
    }
}

bool FromOwner(int Fd)
{
    ucred Peer{};
    socklen_t Len = sizeof Peer;
    // Compares the user the kernel recorded for the peer with this process's effective user, in
    // addition to the 0600 mode of the socket.
    return ::getsockopt(Fd, SOL_SOCKET, SO_PEERCRED, &Peer, &Len) == 0 && Peer.uid == ::geteuid();
}

} // namespace

std::string CSimControl::Send(const std::string& Path, const std::string& Request)
{
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    // The path needs room for its terminating null, which the copy below includes.
    if (Path.size() >= sizeof Address.sun_path)
        throw std::runtime_error(Path + ": too long for a socket's path");
    std::memcpy(Address.sun_path, Path.c_str(), Path.size() + 1);
    const int Fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Fd < 0 || ::connect(Fd, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0) {
        // Taken before close, which may change errno.
        const std::string Why = std::strerror(errno);
        if (Fd >= 0) ::close(Fd);
        throw std::runtime_error(Path + ": " + Why);
    }
    // The shutdown after this marks the end of the request; without it ReadRequest would wait
    // until its timeout.
    WriteAll(Fd, Request);
    ::shutdown(Fd, SHUT_WR);
    std::string Answer;
    char Buf[4096];
    for (ssize_t N; (N = ::read(Fd, Buf, sizeof Buf)) != 0;) {
        if (N < 0 && errno == EINTR) continue;
        if (N < 0) break;
        Answer.append(Buf, size_t(N));
    }
    ::close(Fd);
    return Answer;
}

CSimControl::CSimControl(std::string Path, CommandFn Command)
    : m_Path(std::move(Path)), m_Command(std::move(Command))
{
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    if (m_Path.size() >= sizeof Address.sun_path)
        throw std::runtime_error(m_Path + ": too long for a socket's path (at most " +
                                 std::to_string(sizeof Address.sun_path - 1) + " bytes)");
    std::memcpy(Address.sun_path, m_Path.c_str(), m_Path.size() + 1);
    struct stat St;
    // A socket left by an earlier run would make bind fail, so it is removed; anything else at the
    // path is kept and reported. lstat looks at a link itself, not its target.
    if (::lstat(m_Path.c_str(), &St) == 0) {
        if (!S_ISSOCK(St.st_mode)) throw std::runtime_error(m_Path + ": exists and is no socket");
        ::unlink(m_Path.c_str());
    }
    m_ListenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The order matters: the mode is narrowed before listen, so nobody can connect while the wider
    // mode from bind applies.
    const bool Ok =
        m_ListenFd >= 0 &&
        ::bind(m_ListenFd, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0 &&
        ::chmod(m_Path.c_str(), 0600) == 0 && ::listen(m_ListenFd, 4) == 0 &&
        ::pipe2(m_WakeFds, O_CLOEXEC) == 0;
    // The destructor does not run when a constructor throws, so the socket and its path are
    // cleaned up here.
    if (!Ok) {
        const std::string Why = std::strerror(errno);
        if (m_ListenFd >= 0) ::close(m_ListenFd);
        ::unlink(m_Path.c_str());
        throw std::runtime_error(m_Path + ": cannot listen: " + Why);
    }
    // Started last, since Run uses the descriptors at once.
    m_Thread = std::thread([this] { Run(); });
}

CSimControl::~CSimControl()
{
    const char Stop = 0;
    if (::write(m_WakeFds[1], &Stop, 1) != 1) {
        // The pipe is ours and empty: a write does not fail.
    }
    // Joined before the descriptors are closed, as Run still polls them. A request being served is
    // finished first, so this can wait; it must not run on the thread itself.
    m_Thread.join();
    for (const int Fd : {m_ListenFd, m_WakeFds[0], m_WakeFds[1]})
        ::close(Fd);
    ::unlink(m_Path.c_str());
}

void CSimControl::Run()
{
    for (;;) {
        // Built anew each round, so revents is 0 after an interrupted poll and the loop just goes
        // on.
        pollfd Fds[2] = {{m_ListenFd, POLLIN, 0}, {m_WakeFds[0], POLLIN, 0}};
        if (::poll(Fds, 2, -1) < 0 && errno != EINTR) return;
        // Looked at before the listening socket, so a stop wins over waiting connections.
        if (Fds[1].revents != 0) return;
        if (!(Fds[0].revents & POLLIN)) continue;
        const int Fd = ::accept4(m_ListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (Fd < 0) continue;
        if (FromOwner(Fd)) Serve(Fd);
        ::close(Fd);
    }
}

void CSimControl::Serve(int Fd)
{
    std::string Request;
    if (!ReadRequest(Fd, &Request)) {
        WriteAll(Fd, "error the request is not complete within " +
                         std::to_string(ReadTimeoutMs / 1000) + " s or longer than " +
                         std::to_string(MaxRequest) + " bytes\n");
        return;
    }
    WriteAll(Fd, Answer(Request, m_Command));
}

std::string CSimControl::Answer(const std::string& Request, const CommandFn& Command)
{
    TQmfRef<CQmfCfgFile> FileP(new CQmfCfgFile("control", 0, 1, 0));
    // The whole text is parsed before any command runs, so a syntax error anywhere means that
    // nothing was carried out.
    try {
        FileP->ImportText(Request.data(), Request.size());
    } catch (const CQmfParseException& E) {
        return OneLine("error " + LineOf(E.LineNum()) + E.what()) + "\n";
    }
    CQmfCfgNode* RootP = FileP->Root();
    if (CQmfCfgValue* ValueP = RootP->FirstValue())
        return OneLine("error " + LineOf(ValueP->LineNum()) + "commands are nodes") + "\n";
    if (RootP->ChildCount() == 0) return "error no command\n";
    std::string Out;
    for (CQmfCfgNode* NodeP = RootP->FirstChild(); NodeP; NodeP = RootP->NextChild()) {
        try {
            Out += OneLine("ok " + Command(*NodeP)) + "\n";
        } catch (const std::exception& E) {
            Out += OneLine("error " + LineOf(NodeP->LineNum()) + E.what()) + "\n";
        }
    }
    return Out;
}
