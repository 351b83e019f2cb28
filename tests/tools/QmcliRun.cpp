// Child-process runs of qmcli with both output streams collected.
#include "tools/QmcliRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Starts qmcli with its input from /dev/null and each output stream on a pipe, collects both
// streams until they close, and then waits for the child to end. The child gets the test's own
// environment with the runner's changes laid over it. A failure to start is recorded as a test
// failure and returns the default result.
extern char** environ;

nlohmann::json QmcliResult::Json() const
{
    try {
        return nlohmann::json::parse(Out);
    } catch (const nlohmann::json::exception& E) {
        ADD_FAILURE() << "not JSON (" << E.what() << "):\n" << Out;
        return nullptr;
    }
}

namespace {

// Inherited entries that are to be replaced or unset are dropped before the new ones are added, so
// no name set by the runner occurs twice.
std::vector<std::string> ChildEnv(const QmcliRun& Run)
{
    std::vector<std::string> Env;
    for (char** P = environ; *P; ++P) {
        const std::string Entry(*P);
        const std::string Name = Entry.substr(0, Entry.find('='));
        bool Drop = Run.Env.count(Name) != 0;
        for (const std::string& U : Run.Unset)
            Drop = Drop || U == Name;
        if (!Drop) Env.push_back(Entry);
    }
    for (const auto& [Name, Value] : Run.Env)
        Env.push_back(Name + "=" + Value);
    return Env;
}

// The pointers refer into Strings, which must stay alive and unchanged until the spawn; the
// closing null ends the list.
std::vector<char*> Pointers(std::vector<std::string>& Strings)
{
    std::vector<char*> Ptrs;
    for (std::string& S : Strings)
        Ptrs.push_back(S.data());
    Ptrs.push_back(nullptr);
    return Ptrs;
}

} // namespace

QmcliResult QmcliRun::operator()(const std::vector<std::string>& Args) const
{
    QmcliResult Result;
    int OutPipe[2], ErrPipe[2];
    // Close-on-exec keeps the pipe ends from leaking into children; dup2 clears the flag on
    // descriptors 1 and 2.
    if (::pipe2(OutPipe, O_CLOEXEC) != 0 || ::pipe2(ErrPipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return Result;
    }
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&Actions, OutPipe[1], 1);
    posix_spawn_file_actions_adddup2(&Actions, ErrPipe[1], 2);
    if (!Dir.empty()) posix_spawn_file_actions_addchdir_np(&Actions, Dir.c_str());

    std::vector<std::string> Argv = {QMCLI_PATH};
    Argv.insert(Argv.end(), Args.begin(), Args.end());
    std::vector<std::string> Env = ChildEnv(*this);
    std::vector<char*> ArgvP = Pointers(Argv), EnvP = Pointers(Env);
    pid_t Pid = -1;
    const int SpawnRc =
        ::posix_spawn(&Pid, QMCLI_PATH, &Actions, nullptr, ArgvP.data(), EnvP.data());
    // The parent's write ends are closed next, as the reads below would otherwise never reach end
    // of file.
    posix_spawn_file_actions_destroy(&Actions);
    ::close(OutPipe[1]);
    ::close(ErrPipe[1]);
    // posix_spawn returns its error number and does not report through errno.
    if (SpawnRc != 0) {
        ADD_FAILURE() << "posix_spawn: " << std::strerror(SpawnRc);
        ::close(OutPipe[0]);
        ::close(ErrPipe[0]);
        return Result;
    }

    // Both pipes are polled together, so the child cannot block on one full pipe while the parent
    // waits on the other.
    pollfd Fds[2] = {{OutPipe[0], POLLIN, 0}, {ErrPipe[0], POLLIN, 0}};
    std::string* Sinks[2] = {&Result.Out, &Result.Err};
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
            if (n > 0) {
                Sinks[i]->append(Buf, size_t(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(Fds[i].fd);
                // poll ignores a negative descriptor.
                Fds[i].fd = -1;
                --Open;
            }
        }
    }
    int Status = 0;
    while (::waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(Status)) Result.ExitCode = WEXITSTATUS(Status);
    if (WIFSIGNALED(Status)) Result.Signal = WTERMSIG(Status);
    return Result;
}
