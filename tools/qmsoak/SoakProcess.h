// What the soak reads of a process from /proc: its open descriptors and its resident memory.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

struct SoakProcStat
{
    // -1 when the process could not be read.
    int Descriptors = -1;
    uint64_t RssKb = 0;
    // The peak resident memory so far.
    uint64_t PeakRssKb = 0;
};

// Of process Pid; 0: this process.
SoakProcStat SoakReadProc(pid_t Pid);
// "N descriptors, R MiB resident (peak P MiB)".
std::string SoakProcText(const SoakProcStat& Stat);
