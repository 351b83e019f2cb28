// Commands and fixtures shared by the actor and transport tests.
#pragma once

#include "Qmf/CQmfActor.h"
#include "Qmf/CQmfCommand.h"
#include "Qmf/CQmfSyncCmd.h"
#include "Qmf/QmfAce.h"
#include "Qmf/TQmfRef.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>

#include <gtest/gtest.h>
#include <mutex>
#include <ostream>
#include <string>

// Keeps ACE started for the lifetime of a test.
struct AceScope
{
    AceScope() { QmfStartAce(0, 0, false); }
    ~AceScope() { QmfStopAce(); }
};

// Runs a function; records a discard (with its code) and its own destruction.
class CFnCmd : public CQmfCommand
{
public:
    explicit CFnCmd(std::function<void()> Fn, std::atomic<int>* DestroyedP = nullptr)
        : m_Fn(std::move(Fn)), m_DestroyedP(DestroyedP)
    {
    }
    ~CFnCmd() override
    {
        if (m_DestroyedP) ++*m_DestroyedP;
    }
    void Execute() override
    {
        ++m_Executed;
        if (m_Fn) m_Fn();
    }
    void Discard(uint32_t Rc) override
    {
        m_DiscardRc = Rc;
        ++m_Discarded;
    }

    std::atomic<int> m_Executed{0};
    std::atomic<int> m_Discarded{0};
    std::atomic<uint32_t> m_DiscardRc{0};

private:
    std::function<void()> m_Fn;
    std::atomic<int>* m_DestroyedP;
};

// A gate that a command can block on until the test opens it.
class CGate
{
public:
    void Open()
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        m_Open = true;
        m_Cv.notify_all();
    }
    void Pass()
    {
        std::unique_lock<std::mutex> Lock(m_Mutex);
        m_Entered = true;
        m_Cv.notify_all();
        m_Cv.wait(Lock, [this] { return m_Open; });
    }
    bool Entered()
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        return m_Entered;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Cv;
    bool m_Open = false;
    bool m_Entered = false;
};

// A synchronous command running a function on the actor's thread.
class CFnSyncCmd : public CQmfSyncCmd
{
public:
    explicit CFnSyncCmd(std::function<uint32_t()> Fn) : m_Fn(std::move(Fn)) {}

protected:
    uint32_t Run() override { return m_Fn(); }

private:
    std::function<uint32_t()> m_Fn;
};

// Runs Fn on the actor's thread and returns its result (TriRc::Stopped if it never ran).
inline uint32_t RunOn(CQmfActor& Actor, std::function<uint32_t()> Fn)
{
    TQmfRef<CFnSyncCmd> CmdP(new CFnSyncCmd(std::move(Fn)));
    return CmdP->PostAndWait(Actor);
}

// A test case naming a state before a start or after a stop.
struct NotRunningCase
{
    const char* Name;
    bool StartAndStop;
};

inline void PrintTo(const NotRunningCase& C, std::ostream* OsP)
{
    *OsP << C.Name;
}

inline std::string NotRunningCaseName(const ::testing::TestParamInfo<NotRunningCase>& Info)
{
    return Info.param.Name;
}

// Drops root and any real-time allowance (in a death-test child): from here on the platform
// refuses real-time priorities. Exits with 2 if it cannot.
void BecomeOrdinaryUser();
