// qmsim as a process of its own for the simulator benchmarks: on a free loopback address, with
// a data directory of its own in memory (/dev/shm) when the machine has it, so that writes
// measure the simulator rather than the disk, and one account.
#pragma once

#include "support/tools/ChildProcess.h"

#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace QmBench {

constexpr const char* UserP = "bench";
constexpr const char* PasswordP = "bench-Pw-1";

// A new directory in memory when the machine has it, else in /tmp.
inline std::string BenchTempDir()
{
    const char* BaseP = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string Pattern = std::string(BaseP) + "/qmbench-XXXXXX";
    if (!mkdtemp(Pattern.data())) std::abort();
    return Pattern;
}

// qmsim on a free loopback address with a data directory of its own and one account.
class CSim
{
public:
    CSim()
    {
        m_Dir = BenchTempDir();
        const std::string Accounts = m_Dir + "/bench-accounts.cfg";
        std::ofstream(Accounts) << "file accounts; version 1; license 0; dataversion 0; "
                                   "minreadgroup 0; minwritegroup 0;\n{ node account[1] { "
                                   "string user=\""
                                << UserP << "\"; string password=\"" << PasswordP << "\"; } }\n";
        m_ChildP = std::make_unique<CChildProcess>(
            QM_QMSIM, std::vector<std::string>{"-a", "auto", "-d", m_Dir, "--accounts", Accounts},
            ChildSetup{{{"QuillmorLogSizeKb", "64"}}, {}, {}, {}, false});
        if (!m_ChildP->WaitForLine("qmsim: ready", std::chrono::seconds(60))) {
            std::fprintf(stderr, "qmsim did not start: %s\n", m_ChildP->Err().c_str());
            std::abort();
        }
        const std::string Out = m_ChildP->Out();
        const size_t At = Out.find("qmsim: serving ") + 15;
        m_Address = Out.substr(At, Out.find(':', At) - At);
    }
    ~CSim()
    {
        m_ChildP->Stop(SIGTERM, std::chrono::seconds(60));
        std::error_code Ignored;
        std::filesystem::remove_all(m_Dir, Ignored);
    }
    CSim(const CSim&) = delete;
    CSim& operator=(const CSim&) = delete;

    const std::string& Address() const { return m_Address; }
    // qmsim's resident memory.
    double RssKiB() const
    {
        std::ifstream Status("/proc/" + std::to_string(m_ChildP->Pid()) + "/status");
        for (std::string Line; std::getline(Status, Line);)
            if (Line.rfind("VmRSS:", 0) == 0) return std::stod(Line.substr(6));
        return 0;
    }

private:
    std::string m_Dir;
    std::string m_Address;
    std::unique_ptr<CChildProcess> m_ChildP;
};

} // namespace QmBench
