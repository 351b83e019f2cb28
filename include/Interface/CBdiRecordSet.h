// CBdiRecordSet: a batch of billing records over the out-of-line data of an answer. Layout
// (integers most significant byte first): a word whose bit 31 is the overflow flag (more records
// were pending than were sent) and whose low 8 bits are the record count, a word with the
// records still waiting at the server, then the records (BdiRecord.h), each padded to a
// multiple of 8 bytes.
#pragma once

#include "Interface/BdiRecord.h"
#include "Qmf/CQmfPoolObj.h"
#include "Qmf/CQmfVRefObj.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriOda.h"

#include <cstdint>

constexpr uint32_t BdiSetHeadSize = 8;
constexpr uint32_t BdiOverflowBit = 0x80000000;
constexpr uint32_t BdiCountMask = 0xFF;
// The positions of the record table: a count above it does not decode.
constexpr uint32_t BdiMaxRecords = 129;

class CBdiRecordSet : public CQmfPoolObj, public virtual CQmfVRefObj
{
public:
    // Over received data, in wire order until Decode.
    explicit CBdiRecordSet(TQmfRef<CTriOda> DataP);

    // Converts the header and every record in place and notes where each record starts. False
    // when the header is cut, the count is above BdiMaxRecords, the data is not 8-byte aligned,
    // or a record's head or its padded size passes the end of the data; a record checked
    // whole is converted, so data that fails is partly converted. Once decoded, true at once.
    bool Decode();
    bool Decoded() const { return m_Decoded; }

    bool Overflow() const { return m_Overflow; }
    void Overflow(bool Value) { m_Overflow = Value; }
    uint32_t Count() const { return m_Count; }
    uint32_t RemainingCount() const { return m_Remaining; }
    void RemainingCount(uint32_t Value) { m_Remaining = Value; }
    // Record i, or null at or above Count() (and before decoding).
    const BdiRecord* RecordP(uint32_t i) const { return i < m_Count ? m_RecordsP[i] : nullptr; }

    TQmfRef<CTriOda> DataP() const { return m_DataP; }

private:
    TQmfRef<CTriOda> m_DataP;
    bool m_Decoded = false;
    bool m_Overflow = false;
    uint8_t m_Count = 0;
    uint32_t m_Remaining = 0;
    const BdiRecord* m_RecordsP[BdiMaxRecords] = {};
};
