// Forward and reverse reading of a log ring file.
#include "Qmf/CQmfLogFileReader.h"

#include "Qmf/CQmfFilesystem.h"

// Reads rows of a log file by sequence number and hands them to Notify_Record, moving m_Position
// forward or backward. Each positioning, reading or counting call loads the header again through
// ReadHead, so it follows a file that is still being written. SetPosition has to pick a held
// number before GetForward or GetReverse can deliver from it.
CQmfLogFileReader::CQmfLogFileReader(CQmfFilesystem* FsP, const char* FileNameP)
{
    if (FsP && FileNameP) m_FileP = FsP->Open(FileNameP, CQmfFilesystem::ReadOnly);
    ReadHead();
}

bool CQmfLogFileReader::ReadHead()
{
    // The header is checked in a local copy, so a bad read clears m_Usable but leaves the last
    // good m_Head in place.
    m_Usable = false;
    if (!m_FileP || !m_FileP->Seek(0)) return false;
    m_FileP->Flush();
    QmfLogHead Head;
    if (m_FileP->Read(&Head, sizeof Head) != sizeof Head || !Head.ChkSum() ||
        !Head.FitsIn(m_FileP->Size()))
        return false;
    m_Head = Head;
    m_Usable = true;
    return true;
}

bool CQmfLogFileReader::SetPosition(uint32_t SeqN)
{
    if (!ReadHead() || !m_Head.Holds(SeqN)) return false;
    m_Position = SeqN;
    return true;
}

bool CQmfLogFileReader::ReadRecord(uint32_t SeqN)
{
    if (!m_FileP->Seek(QmfLogSlotOffset(m_Head.SlotOf(SeqN)))) return false;
    m_FileP->Flush();
    const bool Complete = m_FileP->Read(&m_Row, sizeof m_Row) == sizeof m_Row;
    m_Row.Text[QmfLogMaxText] = '\0';
    return Complete;
}

template <typename Step> uint32_t CQmfLogFileReader::Deliver(uint32_t Count, Step NextPosition)
{
    if (!ReadHead()) return 0;
    uint32_t Delivered = 0;
    while (Delivered < Count && m_Head.Holds(m_Position)) {
        const uint32_t SeqN = m_Position;
        if (!ReadRecord(SeqN)) break;
        // The position moves before the callback, so one set inside Notify_Record stands. If 5 to
        // 9 are held and the position is 8, GetForward(5) delivers 8 and 9, returns 2 and leaves
        // 10.
        m_Position = NextPosition(SeqN);
        ++Delivered;
        Notify_Record(SeqN, &m_Row);
    }
    return Delivered;
}

uint32_t CQmfLogFileReader::GetForward(uint32_t Count)
{
    return Deliver(Count, [](uint32_t SeqN) { return SeqN + 1; });
}

uint32_t CQmfLogFileReader::GetReverse(uint32_t Count)
{
    return Deliver(Count, [](uint32_t SeqN) { return SeqN - 1; });
}

uint32_t CQmfLogFileReader::GetNextSeqN()
{
    return ReadHead() ? m_Head.NextSeqN : 0xFFFFFFFF;
}

uint32_t CQmfLogFileReader::GetEntryCount()
{
    return ReadHead() ? m_Head.EntryCount : 0;
}

uint32_t CQmfLogFileReader::GetOldestSeqN()
{
    return ReadHead() ? m_Head.OldestSeqN() : 0xFFFFFFFF;
}
