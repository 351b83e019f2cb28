// The process snapshot: the task and the pools, and the descriptor count and resident memory
// that the kernel tells through /proc.
#include "ZerER/TriProcessStats.h"
#include "zerer2/TriProcessStatsJson.h"

#include "qmf/QmfPoolStatsJson.h"
#include "zerer2/TriTaskStatsJson.h"

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Collects one process snapshot from the transport task, the pools and two /proc readings, then
// renders it as JSON. The parts are read one after another, so they need not describe a single
// instant. Either /proc reading gives 0 when its source cannot be opened, so 0 can mean unknown.
uint32_t CountDescriptors()
{
    DIR* DirP = ::opendir("/proc/self/fd");
    if (!DirP) return 0;
    uint32_t Count = 0;
    // Skips "." and "..": with descriptors 0, 1 and 2 open the listing also shows its own, so 4
    // are counted and 3 returned.
    while (const dirent* EntryP = ::readdir(DirP))
        Count += EntryP->d_name[0] != '.';
    ::closedir(DirP);
    // Without the one the listing itself held open.
    return Count > 0 ? Count - 1 : 0;
}

// The "VmRSS:   1234 kB" line.
uint64_t ResidentBytes()
{
    std::FILE* FileP = std::fopen("/proc/self/status", "re");
    if (!FileP) return 0;
    char Line[256];
    uint64_t Bytes = 0;
    while (std::fgets(Line, sizeof Line, FileP)) {
        if (std::strncmp(Line, "VmRSS:", 6) != 0) continue;
        char* EndP = nullptr;
        const unsigned long long Kb = std::strtoull(Line + 6, &EndP, 10);
        // An unmoved EndP means no digits were found and leaves 0; 1234 kB becomes 1263616 bytes.
        if (EndP != Line + 6) Bytes = uint64_t(Kb) * 1024;
        break;
    }
    std::fclose(FileP);
    return Bytes;
}

} // namespace

TriProcessStats Tri_ProcessStats()
{
    TriProcessStats S;
    S.Task = Tri_TaskStats();
    S.Pools = QmfPoolSnapshot();
    S.Descriptors = CountDescriptors();
    S.RssBytes = ResidentBytes();
    return S;
}

nlohmann::ordered_json TriProcessStatsValue(const TriProcessStats& S)
{
    return {{"Task", TriTaskStatsValue(S.Task)},
            {"Pools", QmfPoolStatsValue(S.Pools)},
            {"Descriptors", S.Descriptors},
            {"RssBytes", S.RssBytes}};
}

std::string TriStatsText(const nlohmann::ordered_json& Value)
{
    // The default error handler would throw on invalid UTF-8; -1 keeps the text on one line.
    return Value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string TriProcessStatsJson(const TriProcessStats& S)
{
    return TriStatsText(TriProcessStatsValue(S));
}
