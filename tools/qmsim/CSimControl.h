// CSimControl: the simulator's control socket, a local stream socket in its data directory that
// only the simulator's own user may use (qmcli sim ... talks to it). A program connects, sends
// one request and shuts its sending side; the simulator answers one line per command and closes.
// The request is a configuration file in the library's text form whose root holds one node per
// command, named by the interface it is for, with a string command and the command's values:
//
//     file control; version 1; license 0; dataversion 0; minreadgroup 0; minwritegroup 0;
//     {
//         node cmi[1] { string command="inject"; string kind="delivered"; u32 device=1001;
//                       u32 msn=3; }
//     }
//
// Commands run one after the other, in the order of their names and indexes; each answers with a
// line "ok TEXT", or "error line N: WHY" naming the command's line. A request that does not read
// is answered with one error line. Requests are at most MaxRequest bytes and
// must arrive within ReadTimeoutMs; connections of another user are closed unanswered.
#pragma once

#include <functional>
#include <string>
#include <thread>

class CQmfCfgNode;

class CSimControl
{
public:
    static constexpr const char* FileNameP = "control.sock";
    static constexpr size_t MaxRequest = 65536;
    static constexpr int ReadTimeoutMs = 5000;

    // The text of one command's answer; std::runtime_error with the reason it is refused.
    using CommandFn = std::function<std::string(CQmfCfgNode& Command)>;

    // Listens at Path (replacing a socket left there), readable and writable by the owner only,
    // and serves on a thread of its own. Throws std::runtime_error when it cannot.
    CSimControl(std::string Path, CommandFn Command);
    // Stops serving and removes the socket.
    ~CSimControl();
    CSimControl(const CSimControl&) = delete;
    CSimControl& operator=(const CSimControl&) = delete;

    const std::string& Path() const { return m_Path; }

    // The answer lines to one request, as the socket gives them.
    static std::string Answer(const std::string& Request, const CommandFn& Command);
    // A program's side: sends Request to the socket at Path and returns the answer lines.
    // Throws std::runtime_error with the reason when the socket cannot be reached.
    static std::string Send(const std::string& Path, const std::string& Request);

private:
    void Run();
    void Serve(int Fd);

    std::string m_Path;
    CommandFn m_Command;
    int m_ListenFd = -1;
    // Written to end the thread's wait.
    int m_WakeFds[2] = {-1, -1};
    std::thread m_Thread;
};
