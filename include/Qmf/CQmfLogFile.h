// The ring file of one logger: a 32-byte header and a ring of 256-byte records.
#pragma once

#include "Qmf/CQmfFile.h"
#include "Qmf/QmfLogHead.h"
#include "Qmf/QmfLogRow.h"
#include "Qmf/TQmfRef.h"

#include <cstdint>

class CQmfFilesystem;
class CQmfTime;

// Opening keeps an existing file with a valid header (its own size and key types win over the
// arguments) and reinitialises one whose header is damaged; a file too small for Size slots is
// removed and created anew. Used by one thread at a time.
class CQmfLogFile
{
public:
    // Size is in record slots (at most QmfLogMaxSlots); TimeP may be null (time unknown).
    CQmfLogFile(const char* FileNameP, CQmfFilesystem* FsP, CQmfTime* TimeP, uint32_t Size,
                const char* KeyTypeStringP);
    CQmfLogFile(const CQmfLogFile&) = delete;
    CQmfLogFile& operator=(const CQmfLogFile&) = delete;

    // Empties the file: a new header and Size zero-filled records. False (file left unusable)
    // when there is no file, Size is 0 or beyond QmfLogMaxSlots, or a write fails.
    bool Init(uint32_t Size, const char* KeyTypeStringP);

    // Writes Row (time-stamped here) with its first MsgLen text characters (at most 233) into
    // the next slot, then the header. Only 23 + MsgLen bytes of the slot are rewritten.
    void LogEvent(uint32_t MsgLen, QmfLogRow& Row);
    // Reads the record SeqN; false when it is not kept or cannot be read.
    bool GetEvent(uint32_t SeqN, QmfLogRow& Row);
    void Flush();

    // The header's key types: 4 characters, not necessarily zero-terminated.
    const char* KeyTypeP() const { return m_Head.KeyTypes; }
    const QmfLogHead& Head() const { return m_Head; }
    // Opened with a valid header: records are written.
    bool IsOpen() const { return m_Open; }
    // Open, and no seek or write has failed since.
    bool IsUsable() const { return m_Usable; }

private:
    bool Fail();
    uint32_t Timestamp() const;

    TQmfRef<CQmfFile> m_FileP;
    QmfLogHead m_Head{};
    bool m_Open = false;
    bool m_Usable = false;
    CQmfTime* m_TimeP;
};
