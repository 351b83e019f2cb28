// The benchmarks' server process (bench/peer/BenchPeer.cpp): started with a kind, its port
// read from what it prints, stopped with SIGTERM.
#pragma once

#include "support/tools/ChildProcess.h"

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace QmBench {

// A login's bytes and an answer's (EnvI0 and EnvA), for the raw login server.
constexpr size_t LoginSize = 44, AnswerSize = 24;

// What the raw copy server reads before each transfer.
struct CopyCommand
{
    enum : uint32_t
    {
        Put = 1,
        Get = 2,
    };
    uint32_t Op;
    uint32_t Size;
};

class CPeer
{
public:
    explicit CPeer(const std::string& Kind)
        : m_ChildP(std::make_unique<CChildProcess>(QM_BENCH_PEER, std::vector<std::string>{Kind}))
    {
        if (!m_ChildP->WaitForLine("port ", std::chrono::seconds(20))) {
            std::fprintf(stderr, "benchpeer %s did not start: %s\n", Kind.c_str(),
                         m_ChildP->Err().c_str());
            std::abort();
        }
        m_Port = uint16_t(std::stoul(m_ChildP->Out().substr(m_ChildP->Out().find("port ") + 5)));
    }
    ~CPeer() { m_ChildP->Stop(SIGTERM); }
    CPeer(const CPeer&) = delete;
    CPeer& operator=(const CPeer&) = delete;

    uint16_t Port() const { return m_Port; }

private:
    std::unique_ptr<CChildProcess> m_ChildP;
    uint16_t m_Port = 0;
};

} // namespace QmBench
