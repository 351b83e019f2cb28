// Commands and fixtures shared by the actor and transport tests.
#pragma once

#include "Qmf/CQmfCommand.h"
#include "Qmf/QmfAce.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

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
