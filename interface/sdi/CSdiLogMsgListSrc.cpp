// Encoding log message lists.
#include "Interface/CSdiLogMsgListSrc.h"

#include "Qmf/CQmfSegOda.h"
#include "Qmf/QmfXdr.h"

#include <cstring>
#include <new>

namespace {

// The number of files is written as a 16-bit word.
constexpr uint64_t MaxFiles = 0xFFFF;
// TextOffset has 16 bits, so a text may start at 0xFFFF at the latest, though it may run past it.
constexpr uint32_t MaxOffset = 0xFFFF;

} // namespace

// Only the last file is compared, so order is kept: adding for files 1, 2, 1 makes three entries.
void CSdiLogMsgListSrc::Add(uint32_t FileNum, const SdiLogCell& Cell, std::string_view Text)
{
    if (m_Files.empty() || m_Files.back().FileNum != FileNum) m_Files.push_back({FileNum, {}});
    m_Files.back().Msgs.push_back({Cell, std::string(Text)});
}

bool CSdiLogMsgListSrc::Encode(CQmfPool* PoolP, TQmfRef<CTriOda>* DataP) const
{
    if (m_Files.size() > MaxFiles) return false;
    // The head is 4 bytes, plus 8 for each file and one record for each message; the texts follow,
    // each with its zero.
    uint64_t HeadSize = 4;
    uint64_t TextSize = 0;
    for (const File& F : m_Files) {
        HeadSize += 8 + sizeof(SdiLogCell) * uint64_t(F.Msgs.size());
        for (const Msg& M : F.Msgs)
            TextSize += M.Text.size() + 1;
    }
    // The sums are 64-bit so that this test sees an excess before the cast to 32 bits could wrap
    // it.
    if (HeadSize + TextSize > UINT32_MAX) return false;
    try {
        *DataP = QmfPoolNew<CQmfSegOda>(PoolP, uint32_t(HeadSize + TextSize), PoolP);
    } catch (const std::bad_alloc&) {
        return false;
    }
    uint8_t* OutP = (*DataP)->DataP();
    const uint16_t Head[2] = {0, QmfToXdr(uint16_t(m_Files.size()))};
    std::memcpy(OutP, Head, sizeof Head);
    uint32_t At = sizeof Head;
    uint32_t TextAt = uint32_t(HeadSize);
    for (const File& F : m_Files) {
        At += QmfToXdr(OutP + At, F.FileNum);
        At += QmfToXdr(OutP + At, uint32_t(F.Msgs.size()));
        for (const Msg& M : F.Msgs) {
            // Offsets are known only while writing, so this failure comes after allocation and
            // must give up the half-filled data.
            if (TextAt > MaxOffset) {
                *DataP = nullptr;
                return false;
            }
            // A copy is patched, as the stored cell is const here; whatever TextOffset the caller
            // gave is replaced.
            SdiLogCell Cell = M.Cell;
            Cell.TextOffset = uint16_t(TextAt);
            QmfToXdr(&Cell);
            std::memcpy(OutP + At, &Cell, sizeof Cell);
            At += sizeof Cell;
            std::memcpy(OutP + TextAt, M.Text.c_str(), M.Text.size() + 1);
            TextAt += uint32_t(M.Text.size() + 1);
        }
    }
    return true;
}
