// Opening, initialising, writing and reading a log ring file.
#include "Qmf/CQmfLogFile.h"

#include "Qmf/CQmfFilesystem.h"
#include "Qmf/CQmfTime.h"

namespace {

// Zero records written per call while initialising a file.
constexpr uint32_t ZeroChunkSlots = 64;
const uint8_t ZeroChunk[ZeroChunkSlots * QmfLogRowSize] = {};

// With no slots asked for, only an existing file can be used.
TQmfRef<CQmfFile> OpenOrCreate(CQmfFilesystem& Fs, const char* NameP, uint32_t Size)
{
    const auto Need = static_cast<uint32_t>(QmfLogFileBytes(Size));
    TQmfRef<CQmfFile> FileP = Fs.Open(NameP, CQmfFilesystem::ReadWrite);
    if (Size == 0) return FileP;
    // A file too short for the slots asked for is replaced, not grown, so its rows are lost. The
    // reference is dropped before the name is removed.
    if (FileP && FileP->Size() < Need) {
        FileP = nullptr;
        Fs.Remove(NameP);
    }
    if (!FileP) FileP = Fs.Create(NameP, Need);
    return FileP;
}

} // namespace

CQmfLogFile::CQmfLogFile(const char* FileNameP, CQmfFilesystem* FsP, CQmfTime* TimeP, uint32_t Size,
                         const char* KeyTypeStringP)
    : m_TimeP(TimeP)
{
    if (!FsP || !FileNameP) return;
    if (Size > QmfLogMaxSlots) Size = QmfLogMaxSlots;
    m_FileP = OpenOrCreate(*FsP, FileNameP, Size);
    if (!m_FileP || !m_FileP->Seek(0) || m_FileP->Read(&m_Head, sizeof m_Head) != sizeof m_Head)
        return;
    // A header that claims more slots than the file holds is as damaged as a bad sum.
    if (m_Head.ChkSum() && m_Head.FitsIn(m_FileP->Size())) {
        // A sound existing header wins: the file keeps its own slot count, key types and rows, and
        // Size and KeyTypeStringP go unused.
        m_Open = m_Usable = true;
        return;
    }
    Init(Size, KeyTypeStringP);
}

bool CQmfLogFile::Init(uint32_t Size, const char* KeyTypeStringP)
{
    // Both flags stay false until header and slots are written, so after a failed write LogEvent
    // and GetEvent do nothing.
    m_Open = m_Usable = false;
    if (!m_FileP || Size == 0 || Size > QmfLogMaxSlots) return false;
    m_Head.Init(Size, KeyTypeStringP);
    if (!m_FileP->Seek(0) || !m_FileP->Write(&m_Head, sizeof m_Head)) return false;
    for (uint32_t Done = 0; Done < Size;) {
        // The last chunk is cut to what is left: 150 slots go out as 64, 64 and 22.
        const uint32_t Slots = Size - Done < ZeroChunkSlots ? Size - Done : ZeroChunkSlots;
        if (!m_FileP->Write(ZeroChunk, Slots * QmfLogRowSize)) return false;
        Done += Slots;
    }
    m_FileP->Flush();
    m_Open = m_Usable = true;
    return true;
}

bool CQmfLogFile::Fail()
{
    m_Usable = false;
    return false;
}

// Gives 0 when there is no clock or its time is still unknown.
uint32_t CQmfLogFile::Timestamp() const
{
    if (!m_TimeP || m_TimeP->State() == QmfTimeState::TimeUnknown) return 0;
    return static_cast<uint32_t>(m_TimeP->CurrentTime().sec());
}

// Writes the row first and the header after it, so a failed row write leaves the header in the
// file describing only the earlier rows. A failure clears m_Usable but not m_Open, so the next
// event is still tried.
void CQmfLogFile::LogEvent(uint32_t MsgLen, QmfLogRow& Row)
{
    if (!m_Open) return;
    Row.Timestamp = Timestamp();
    Row.Timebase = QmfLogTimebase;
    if (MsgLen > QmfLogMaxText) MsgLen = QmfLogMaxText;
    Row.Text[MsgLen] = '\0';
    // Only the row head, the text and its terminator are written; the rest of the slot keeps its
    // former bytes.
    if (!m_FileP->Seek(QmfLogSlotOffset(m_Head.Next)) ||
        !m_FileP->Write(&Row, QmfLogRowHeadSize + MsgLen + 1) || !m_FileP->Seek(0)) {
        Fail();
        return;
    }
    m_Head.Advance();
    m_Head.SetSum();
    if (!m_FileP->Write(&m_Head, sizeof m_Head)) {
        Fail();
        return;
    }
    m_FileP->Flush();
}

// A failed seek marks the file unusable, while a short read only returns false, with Row possibly
// changed.
bool CQmfLogFile::GetEvent(uint32_t SeqN, QmfLogRow& Row)
{
    if (!m_Open || !m_Head.Holds(SeqN)) return false;
    if (!m_FileP->Seek(QmfLogSlotOffset(m_Head.SlotOf(SeqN)))) return Fail();
    m_FileP->Flush();
    const bool Complete = m_FileP->Read(&Row, sizeof Row) == sizeof Row;
    Row.Text[QmfLogMaxText] = '\0';
    return Complete;
}

void CQmfLogFile::Flush()
{
    if (m_FileP) m_FileP->Flush();
}
