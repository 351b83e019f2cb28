// The status display's log files: the simulator's lines kept for their watchers.
#include "qmsim/services/sdi/CSimSdiLogFiles.h"

#include <ctime>

namespace {

#define SIM_SDI_LOG_SOURCE(Name, Text, Source) Source,
constexpr SimLineSource FileSources[] = {SIM_SDI_LOG_FILES(SIM_SDI_LOG_SOURCE)};
#undef SIM_SDI_LOG_SOURCE

} // namespace

// The files are created here at their final number. File holds an atomic and cannot be moved, so
// the vector must not grow later.
CSimSdiLogFiles::CSimSdiLogFiles(CSimLines& Lines) : m_Files(std::size(FileSources))
{
    Lines.Listen([this](SimLineSource Source, char Level, const std::string& Text) {
        Add(Source, Level, Text);
    });
}

const std::vector<std::string>& CSimSdiLogFiles::Names()
{
#define SIM_SDI_LOG_NAME(Name, Text, Source) Text,
    static const std::vector<std::string> List = {SIM_SDI_LOG_FILES(SIM_SDI_LOG_NAME)};
#undef SIM_SDI_LOG_NAME
    return List;
}

void CSimSdiLogFiles::Watched(uint32_t FileNum, bool Watched)
{
    // FileNum 0 wraps to a huge index, so at() throws for it as for a number past the last file.
    File& F = m_Files.at(FileNum - 1);
    F.Watched = Watched;
    if (Watched) return;
    std::lock_guard<std::mutex> Guard(m_Lock);
    F.Kept.clear();
}

void CSimSdiLogFiles::Add(SimLineSource Source, char Level, const std::string& Text)
{
    for (size_t I = 0; I < m_Files.size(); ++I) {
        File& F = m_Files[I];
        // The atomic flag is read before the lock is taken, so lines for unwatched files cost no
        // locking.
        if (FileSources[I] != Source || !F.Watched) continue;
        std::lock_guard<std::mutex> Guard(m_Lock);
        Line L{uint32_t(I + 1), SdiLogCell{}, Text.substr(0, MaxText)};
        L.Cell.Timestamp = uint32_t(std::time(nullptr));
        // Numbers advance for kept lines only. A line dropped by the limit below leaves a gap in
        // them.
        L.Cell.SeqN = ++F.SeqN;
        L.Cell.Level = uint8_t(Level);
        F.Kept.push_back(std::move(L));
        if (F.Kept.size() > MaxKept) F.Kept.pop_front();
    }
}

std::vector<CSimSdiLogFiles::Line> CSimSdiLogFiles::Take()
{
    std::vector<Line> Lines;
    std::lock_guard<std::mutex> Guard(m_Lock);
    for (File& F : m_Files) {
        // Lines come out file by file, oldest first within each.
        Lines.insert(Lines.end(), std::make_move_iterator(F.Kept.begin()),
                     std::make_move_iterator(F.Kept.end()));
        F.Kept.clear();
    }
    return Lines;
}
