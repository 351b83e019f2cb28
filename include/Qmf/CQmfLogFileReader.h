// Reads the records of a log file, forward or backward, while a logger may still be writing it.
#pragma once

#include "Qmf/CQmfFile.h"
#include "Qmf/QmfLogHead.h"
#include "Qmf/QmfLogRow.h"
#include "Qmf/TQmfRef.h"

#include <cstdint>

class CQmfFilesystem;

// A derived class receives the records through Notify_Record. Every operation first rereads
// the header, so the reader follows the writer; a header that is damaged, or claims more slots
// than the file holds, is refused and nothing is read. A file is outside input: records are
// delivered with their text always ending within the record.
class CQmfLogFileReader
{
public:
    CQmfLogFileReader(CQmfFilesystem* FsP, const char* FileNameP);
    virtual ~CQmfLogFileReader() = default;
    CQmfLogFileReader(const CQmfLogFileReader&) = delete;
    CQmfLogFileReader& operator=(const CQmfLogFileReader&) = delete;

    // Rereads the header; true when it was read whole and is valid.
    bool ReadHead();
    // Moves to the record SeqN; false (position unchanged) when it is not kept.
    bool SetPosition(uint32_t SeqN);
    // Delivers up to Count records from the position towards the newest, moving the position
    // past each; returns how many. Nothing when the position is no longer (or not yet) kept.
    uint32_t GetForward(uint32_t Count);
    // The same towards the oldest record kept, that one included.
    uint32_t GetReverse(uint32_t Count);

    // 0xFFFFFFFF when the header cannot be read.
    uint32_t GetNextSeqN();
    // 0 when the header cannot be read.
    uint32_t GetEntryCount();
    // The oldest record kept; 0xFFFFFFFF when the header cannot be read.
    uint32_t GetOldestSeqN();

    uint32_t Position() const { return m_Position; }
    // The header as last read whole and valid.
    const QmfLogHead& Head() const { return m_Head; }
    bool IsUsable() const { return m_Usable; }

protected:
    // RowP points into the reader's buffer, valid until the next record is read.
    virtual void Notify_Record(uint32_t SeqN, QmfLogRow* RowP) = 0;

private:
    bool ReadRecord(uint32_t SeqN);
    template <typename Step> uint32_t Deliver(uint32_t Count, Step NextPosition);

    TQmfRef<CQmfFile> m_FileP;
    QmfLogHead m_Head{};
    bool m_Usable = false;
    uint32_t m_Position = 0;
    QmfLogRow m_Row{};
};
