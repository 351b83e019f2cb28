// Background child processes for the tool tests.
#include "support/tools/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

// Starts a program with its standard streams redirected and gathers its output while the test goes
// on. The constructor spawns the child, then starts a reader thread and, when there is input, a
// writer thread. The reader appends to the output strings under the lock and signals the condition
// variable on which the wait for a line sleeps. Wait reaps the child once, keeps how it ended and
// joins the reader before it returns the exit code. The process id and exit fields are not under
// the lock, so signalling and waiting belong on one thread.
extern char** environ;

CChildProcess::CChildProcess(const std::string& Path, const std::vector<std::string>& Args,
                             const ChildSetup& Setup)
{
    // [0] the parent's end, [1] the child's.
    int OutPipe[2], ErrPipe[2], InPipe[2] = {-1, -1};
    if (Setup.Terminal) {
        // openpty takes no close-on-exec flag, so both ends get it afterwards.
        if (::openpty(&OutPipe[0], &OutPipe[1], nullptr, nullptr, nullptr) != 0) return;
        ::fcntl(OutPipe[0], F_SETFD, FD_CLOEXEC);
        ::fcntl(OutPipe[1], F_SETFD, FD_CLOEXEC);
    } else if (::pipe2(OutPipe, O_CLOEXEC) != 0) {
        return;
    }
    if (::pipe2(ErrPipe, O_CLOEXEC) != 0 || (Setup.Input && ::pipe2(InPipe, O_CLOEXEC) != 0)) {
        for (int Fd : {OutPipe[0], OutPipe[1], ErrPipe[0], ErrPipe[1]})
            ::close(Fd);
        return;
    }
    std::vector<std::string> EnvText;
    // Inherited entries that Env sets or Unset names are left out, so a name in Env appears once,
    // with its new value. A name in both is still set.
    for (char** P = environ; *P; ++P) {
        const std::string Entry(*P);
        const std::string Name = Entry.substr(0, Entry.find('='));
        bool Drop = Setup.Env.count(Name) != 0;
        for (const std::string& U : Setup.Unset)
            Drop = Drop || U == Name;
        if (!Drop) EnvText.push_back(Entry);
    }
    for (const auto& [Name, Value] : Setup.Env)
        EnvText.push_back(Name + "=" + Value);
    std::vector<std::string> ArgText = {Path};
    ArgText.insert(ArgText.end(), Args.begin(), Args.end());
    // Pointers are taken only when the string vectors are full, because growth would move the
    // strings. Both arrays must end in a null pointer.
    std::vector<char*> ArgP, EnvP;
    for (std::string& S : ArgText)
        ArgP.push_back(S.data());
    ArgP.push_back(nullptr);
    for (std::string& S : EnvText)
        EnvP.push_back(S.data());
    EnvP.push_back(nullptr);

    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    if (Setup.Input)
        posix_spawn_file_actions_adddup2(&Actions, InPipe[0], 0);
    else
        posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
    // The copies made by dup2 survive exec, while the original close-on-exec ends do not. With a
    // terminal the child therefore keeps no error pipe, and Err() stays empty.
    posix_spawn_file_actions_adddup2(&Actions, OutPipe[1], 1);
    posix_spawn_file_actions_adddup2(&Actions, Setup.Terminal ? OutPipe[1] : ErrPipe[1], 2);
    // The directory changes before the program is executed, so a relative Path is looked up from
    // Setup.Dir.
    if (!Setup.Dir.empty()) posix_spawn_file_actions_addchdir_np(&Actions, Setup.Dir.c_str());
    // The child starts with no signal blocked, whatever the test's threads have blocked.
    posix_spawnattr_t Attr;
    posix_spawnattr_init(&Attr);
    sigset_t None;
    sigemptyset(&None);
    posix_spawnattr_setsigmask(&Attr, &None);
    posix_spawnattr_setflags(&Attr, POSIX_SPAWN_SETSIGMASK);
    pid_t Pid = -1;
    const int Rc = ::posix_spawn(&Pid, Path.c_str(), &Actions, &Attr, ArgP.data(), EnvP.data());
    posix_spawn_file_actions_destroy(&Actions);
    posix_spawnattr_destroy(&Attr);
    ::close(OutPipe[1]);
    ::close(ErrPipe[1]);
    // If the parent kept this read end, the writer would not get EPIPE after the child is gone.
    if (Setup.Input) ::close(InPipe[0]);
    if (Rc != 0) {
        ::close(OutPipe[0]);
        ::close(ErrPipe[0]);
        if (Setup.Input) ::close(InPipe[1]);
        return;
    }
    m_Pid = Pid;
    // A separate thread with its own copy of the text writes the input, so a child that is slow to
    // read does not hold up the constructor. Closing the descriptor at the end gives the child its
    // end of file.
    if (Setup.Input)
        m_Writer = std::thread([Fd = InPipe[1], Text = *Setup.Input] {
            // A child that stops reading ends the writing: EPIPE here rather than SIGPIPE.
            sigset_t Pipe;
            sigemptyset(&Pipe);
            sigaddset(&Pipe, SIGPIPE);
            ::pthread_sigmask(SIG_BLOCK, &Pipe, nullptr);
            for (size_t Done = 0; Done < Text.size();) {
                const ssize_t n = ::write(Fd, Text.data() + Done, Text.size() - Done);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                Done += size_t(n);
            }
            ::close(Fd);
        });
    m_Reader = std::thread([this, OutFd = OutPipe[0], ErrFd = ErrPipe[0]] { Drain(OutFd, ErrFd); });
}

CChildProcess::~CChildProcess()
{
    // Killing the child first closes its pipe ends, so that the threads joined below can finish.
    // Destroying a joinable thread would terminate the test program.
    if (m_Pid > 0 && !m_Reaped) {
        ::kill(m_Pid, SIGKILL);
        Wait(std::chrono::seconds(20));
    }
    if (m_Reader.joinable()) m_Reader.join();
    if (m_Writer.joinable()) m_Writer.join();
}

void CChildProcess::Drain(int OutFd, int ErrFd)
{
    pollfd Fds[2] = {{OutFd, POLLIN, 0}, {ErrFd, POLLIN, 0}};
    int Open = 2;
    while (Open > 0) {
        if (::poll(Fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (Fds[i].fd < 0 || !(Fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char Buf[4096];
            const ssize_t n = ::read(Fds[i].fd, Buf, sizeof Buf);
            std::lock_guard<std::mutex> Guard(m_Lock);
            // End of file reads as 0, but a terminal whose far end is closed gives an error (EIO);
            // both count as closing. Only EINTR leaves the stream open.
            if (n > 0) {
                (i == 0 ? m_Out : m_Err).append(Buf, size_t(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(Fds[i].fd);
                // poll skips negative descriptors, so the closed stream can keep its slot.
                Fds[i].fd = -1;
                --Open;
                if (i == 0) m_OutClosed = true;
            }
            m_Cv.notify_all();
        }
    }
}

bool CChildProcess::WaitForLine(const std::string& Text, std::chrono::milliseconds Deadline)
{
    std::unique_lock<std::mutex> Guard(m_Lock);
    // The search covers all output so far, so text that came before the call counts at once. A
    // closed output also ends the wait, and the second search tells the two cases apart.
    return m_Cv.wait_for(Guard, Deadline, [&] {
        return m_Out.find(Text) != std::string::npos || m_OutClosed;
    }) && m_Out.find(Text) != std::string::npos;
}

void CChildProcess::Send(int Signal)
{
    // After reaping, the system may give the process id to another process, so it must not be
    // signalled any more.
    if (m_Pid > 0 && !m_Reaped) ::kill(m_Pid, Signal);
}

int CChildProcess::Stop(int Signal, std::chrono::milliseconds Deadline)
{
    Send(Signal);
    return Wait(Deadline);
}

int CChildProcess::Wait(std::chrono::milliseconds Deadline)
{
    if (m_Pid <= 0) return -1;
    const auto End = std::chrono::steady_clock::now() + Deadline;
    while (!m_Reaped) {
        int Status = 0;
        // WNOHANG makes this a poll. It runs before the deadline check, so even a deadline of zero
        // looks once.
        const pid_t Done = ::waitpid(m_Pid, &Status, WNOHANG);
        if (Done == m_Pid) {
            m_Reaped = true;
            m_ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
            m_Signal = WIFSIGNALED(Status) ? WTERMSIG(Status) : 0;
            break;
        }
        // The child stays unreaped here, so a later Wait can still collect its exit.
        if (std::chrono::steady_clock::now() >= End) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (m_Reader.joinable()) m_Reader.join();
    return m_ExitCode;
}

std::string CChildProcess::Out() const
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    return m_Out;
}

std::string CChildProcess::Err() const
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    return m_Err;
}
