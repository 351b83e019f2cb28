// A program run in the background as a user would: its standard output and error collected as
// they come, lines waited for with a deadline, a signal sent, its exit waited for.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

class CChildProcess
{
public:
    // Starts Path with Args, standard input from /dev/null, the test's environment with Env on
    // top; !Started() when it could not be started.
    CChildProcess(const std::string& Path, const std::vector<std::string>& Args,
                  const std::map<std::string, std::string>& Env = {});
    // Kills a child still running and waits for it.
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    bool Started() const { return m_Pid > 0; }
    // Waits until standard output holds a line containing Text; false when the deadline
    // passes or the child closes its output first.
    bool WaitForLine(const std::string& Text,
                     std::chrono::milliseconds Deadline = std::chrono::seconds(20));
    // Sends the signal and waits (up to the deadline) for the exit: its code, or -1 when the
    // child was killed by a signal or did not end in time.
    int Stop(int Signal, std::chrono::milliseconds Deadline = std::chrono::seconds(20));
    // Waits for an exit without sending anything; as Stop.
    int Wait(std::chrono::milliseconds Deadline = std::chrono::seconds(20));

    std::string Out() const;
    std::string Err() const;

private:
    void Drain(int OutFd, int ErrFd);

    pid_t m_Pid = -1;
    bool m_Reaped = false;
    int m_ExitCode = -1;
    std::thread m_Reader;
    mutable std::mutex m_Lock;
    std::condition_variable m_Cv;
    std::string m_Out;
    std::string m_Err;
    bool m_OutClosed = false;
};
