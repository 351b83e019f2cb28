// Reading /proc/<pid>/fd and /proc/<pid>/status.
#include "qmsoak/SoakProcess.h"

#include <dirent.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Reads a process's open descriptor count and memory figures from its /proc directory and formats
// them as text. SoakReadProc fills the figures, with pid 0 standing for the calling process, and
// SoakProcText prints them.
std::string ProcDir(pid_t Pid)
{
    return Pid == 0 ? std::string("/proc/self") : "/proc/" + std::to_string(Pid);
}

// Entries of the fd directory but "." and ".."; of this process, less the directory's own.
int CountDescriptors(const std::string& Dir, bool Self)
{
    DIR* DirP = ::opendir((Dir + "/fd").c_str());
    if (!DirP) return -1;
    int Count = 0;
    while (const dirent* EntryP = ::readdir(DirP))
        if (EntryP->d_name[0] != '.') ++Count;
    ::closedir(DirP);
    // While the directory is being read, its own descriptor is listed too, but only in this
    // process: 13 entries mean 12 descriptors.
    return Self ? Count - 1 : Count;
}

} // namespace

SoakProcStat SoakReadProc(pid_t Pid)
{
    const std::string Dir = ProcDir(Pid);
    SoakProcStat Stat;
    Stat.Descriptors = CountDescriptors(Dir, Pid == 0);
    std::ifstream Status(Dir + "/status");
    for (std::string Line; std::getline(Status, Line);) {
        std::istringstream Fields(Line);
        std::string Key;
        uint64_t Kb = 0;
        // Skips lines whose second word is not a number, such as the process name. If the file
        // cannot be opened, the loop does not run and both sizes stay 0.
        if (!(Fields >> Key >> Kb)) continue;
        if (Key == "VmRSS:") Stat.RssKb = Kb;
        if (Key == "VmHWM:") Stat.PeakRssKb = Kb;
    }
    return Stat;
}

std::string SoakProcText(const SoakProcStat& Stat)
{
    char Text[128];
    std::snprintf(Text, sizeof Text, "%d descriptors, %.1f MiB resident (peak %.1f MiB)",
                  Stat.Descriptors, double(Stat.RssKb) / 1024, double(Stat.PeakRssKb) / 1024);
    return Text;
}
