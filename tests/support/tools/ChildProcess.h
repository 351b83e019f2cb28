// A program run in the background as a user would: its standard output and error collected as
// they come, lines waited for with a deadline, a signal sent, its exit waited for.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

// How a child is started besides its arguments.
struct ChildSetup
{
    std::map<std::string, std::string> Env; // set on top of the test's own environment
    std::vector<std::string> Unset;         // taken out of the test's environment
    std::string Dir;                        // working directory; empty: the test's own
    std::optional<std::string> Input;       // standard input; none: /dev/null
    // Standard output and error are one terminal (a pseudo-terminal), read as Out().
    bool Terminal = false;
};

class CChildProcess
{
public:
    // Starts Path with Args as Setup says; !Started() when it could not be started.
    CChildProcess(const std::string& Path, const std::vector<std::string>& Args,
                  const ChildSetup& Setup = {});
    // Kills a child still running and waits for it.
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    bool Started() const { return m_Pid > 0; }
    pid_t Pid() const { return m_Pid; }
    // Waits until standard output holds a line containing Text; false when the deadline
    // passes or the child closes its output first.
    bool WaitForLine(const std::string& Text,
                     std::chrono::milliseconds Deadline = std::chrono::seconds(20));
    // Sends the signal to a child still running.
    void Send(int Signal);
    // Sends the signal and waits (up to the deadline) for the exit: its code, or -1 when the
    // child was killed by a signal or did not end in time.
    int Stop(int Signal, std::chrono::milliseconds Deadline = std::chrono::seconds(20));
    // Waits for an exit without sending anything; as Stop.
    int Wait(std::chrono::milliseconds Deadline = std::chrono::seconds(20));
    // The signal that ended the child, 0 when it exited or has not ended.
    int Signal() const { return m_Signal; }

    std::string Out() const;
    std::string Err() const;

private:
    void Drain(int OutFd, int ErrFd);

    pid_t m_Pid = -1;
    bool m_Reaped = false;
    int m_ExitCode = -1;
    int m_Signal = 0;
    std::thread m_Reader;
    std::thread m_Writer;
    mutable std::mutex m_Lock;
    std::condition_variable m_Cv;
    std::string m_Out;
    std::string m_Err;
    bool m_OutClosed = false;
};
