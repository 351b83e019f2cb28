// A soak run: its settings, and the run itself from the first connection to the verdict.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ostream>
#include <set>
#include <string>

struct SoakSettings
{
    std::string Host;
    uint16_t TcpPort = 50204;
    uint16_t TlsPort = 50104;
    // Trusted for the TLS connections; empty: every connection is TCP.
    std::string CaFile;
    // The share of connections over TLS, in percent.
    uint32_t TlsPercent = 25;
    std::string User = "operator";
    std::string Password;
    uint32_t Seconds = 60;
    // All connections, slow readers included.
    uint32_t Connections = 1000;
    uint32_t SlowReaders = 10;
    // Transactions under way on each asynchronous connection.
    uint32_t Window = 2;
    // The codes the fault file answers with: ends that the soak accepts.
    std::set<uint32_t> FaultCodes;
    // The simulator, whose descriptors and memory are checked; 0: not checked.
    pid_t ServerPid = 0;
    // After the run, descriptors may exceed the start by this many; the server's peak resident
    // memory must stay within PeakMb (0: not checked).
    uint32_t DescriptorSlack = 8;
    uint32_t PeakMb = 0;
    // How long the transactions under way may take to end once the soak stops.
    uint32_t DrainSeconds = 120;
};

// Runs the soak and prints its figures to Out: 0 when every check held, 1 otherwise.
int SoakRun(const SoakSettings& Settings, std::ostream& Out);
