// CSdiLogMsgList: the log messages of a file update, decoded from the out-of-line data that
// carried them. Log message list layout (integers most significant byte first): a u16 the client
// skips and a u16 file count; per file its u32 file number and u32 message count, followed by
// that many 28-byte SdiLogCell records; the texts lie at the offsets their records give.
#pragma once

#include "Interface/CSdiLogMsg.h"
#include "Qmf/CQmfPoolObj.h"
#include "Qmf/CQmfVRefObj.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriOda.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The messages point into the data, which the list keeps referenced; decoding converts the
// records there to host order.
class CSdiLogMsgList : public CQmfPoolObj, public virtual CQmfVRefObj
{
public:
    // SequenceNumber: the value of the PDU that carried the data, which the client keeps
    // without reading it.
    explicit CSdiLogMsgList(TQmfRef<CTriOda> DataP, uint32_t SequenceNumber = 0);

    // Reads every message in wire order and puts the cursor on the first. False, with no message
    // kept, when a record or its text is not wholly inside the data. It decodes once: later
    // calls give the first outcome.
    bool Decode();
    void Rewind() { m_Cursor = 0; }
    // The message under the cursor, advancing it; null at the end.
    const CSdiLogMsg* NextP();
    uint32_t Count() const { return uint32_t(m_Msgs.size()); }
    uint32_t SequenceNumber() const { return m_SequenceNumber; }

private:
    // Converts the records and notes where they are, with their file numbers.
    bool ReadRecords();
    // Finds the text of each record noted.
    bool ReadTexts();

    TQmfRef<CTriOda> m_DataP;
    uint32_t m_SequenceNumber;
    std::vector<CSdiLogMsg> m_Msgs;
    size_t m_Cursor = 0;
    enum class State : uint8_t
    {
        Undecoded,
        Decoded,
        Failed,
    } m_State = State::Undecoded;
};
