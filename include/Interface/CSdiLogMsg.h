// One log message of a status display log file: SdiLogCell, its 28-byte record, and CSdiLogMsg,
// the message with its file number, record and text.
#pragma once

#include "Qmf/QmfXdr.h"

#include <cstdint>

// Integers most significant byte first on the wire. TextOffset is where the message's
// zero-terminated text starts, from the start of the out-of-line data.
struct SdiLogCell
{
    uint32_t Timestamp;
    uint32_t SeqN;
    uint32_t Subject[4];
    uint8_t Timebase;
    uint8_t Level;
    uint16_t TextOffset;
};

static_assert(sizeof(SdiLogCell) == 28);

inline void QmfToXdr(SdiLogCell* CellP)
{
    QmfToXdr(&CellP->Timestamp);
    QmfToXdr(&CellP->SeqN);
    for (uint32_t& Word : CellP->Subject)
        QmfToXdr(&Word);
    QmfToXdr(&CellP->TextOffset);
}

inline void QmfFromXdr(SdiLogCell* CellP)
{
    QmfToXdr(CellP);
}

// Points to its record and text, which it does not hold.
class CSdiLogMsg
{
public:
    CSdiLogMsg(uint32_t FileNum, const SdiLogCell* CellP, const char* MsgP)
        : m_FileNum(FileNum), m_CellP(CellP), m_MsgP(MsgP)
    {
    }

    uint32_t FileNum() const { return m_FileNum; }
    uint32_t Timestamp() const { return m_CellP->Timestamp; }
    uint32_t SeqN() const { return m_CellP->SeqN; }
    // i below 4.
    uint32_t Subject(uint32_t i) const { return m_CellP->Subject[i]; }
    uint8_t Level() const { return m_CellP->Level; }
    uint8_t Timebase() const { return m_CellP->Timebase; }
    const char* MsgP() const { return m_MsgP; }
    const SdiLogCell* CellP() const { return m_CellP; }

private:
    uint32_t m_FileNum;
    const SdiLogCell* m_CellP;
    const char* m_MsgP;
};
