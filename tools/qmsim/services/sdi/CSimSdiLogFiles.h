// CSimSdiLogFiles: the status display's log files, fed from the simulator's own lines. Lines
// are kept only for files somebody watches, at most MaxKept of each between two takes (the
// oldest go first). Lines come on any thread; the rest runs on the transport thread.
#pragma once

#include "Interface/CSdiLogMsg.h"
#include "qmsim/CSimLines.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

// The files, numbered from 1 in this order: X(Name, "name", the lines it shows).
#define SIM_SDI_LOG_FILES(X)                                                                       \
    X(Summary, "qmsim", SimLineSource::Print)                                                      \
    X(Transport, "transport", SimLineSource::Log)

class CSimSdiLogFiles
{
public:
    static constexpr size_t MaxKept = 1000;
    // Longer texts are cut to this many bytes.
    static constexpr size_t MaxText = 400;

    struct Line
    {
        uint32_t FileNum;
        SdiLogCell Cell;
        std::string Text;
    };

    // Listens to Lines from now on.
    explicit CSimSdiLogFiles(CSimLines& Lines);

    static const std::vector<std::string>& Names();
    // Whether lines of file FileNum (1 to the number of files) are kept.
    void Watched(uint32_t FileNum, bool Watched);
    // The lines kept since the last take, oldest first.
    std::vector<Line> Take();

private:
    struct File
    {
        std::atomic<bool> Watched{false};
        uint32_t SeqN = 0;
        std::deque<Line> Kept;
    };

    void Add(SimLineSource Source, char Level, const std::string& Text);

    std::mutex m_Lock;
    std::vector<File> m_Files;
};
