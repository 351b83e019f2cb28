// CSdiUpdateList: the field updates of a page update, decoded from the out-of-line data that
// carried them. Update list layout (integers most significant byte first): a u32 page count;
// per page its u32 page number and u32 field count; per field a u32 field number, a u16 whose
// top 4 bits are the value's kind (0 empty string, 1 double, 2 unsigned, 3 signed, 4 false,
// 5 true, 6 string, 7 byte array) and whose low 12 bits are a byte array's length, and the u16
// offset of the value from the start of the data (unused for kinds 0, 4 and 5). A double is
// 8 bytes in the sender's own layout, an unsigned or signed value 4 bytes, a string ends with a
// zero byte.
#pragma once

#include "Interface/CSdiUpdate.h"
#include "Qmf/CQmfPoolObj.h"
#include "Qmf/CQmfVRefObj.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriOda.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The updates point into the data, which the list keeps referenced.
class CSdiUpdateList : public CQmfPoolObj, public virtual CQmfVRefObj
{
public:
    // SequenceNumber: the value of the PDU that carried the data, which the client keeps
    // without reading it.
    explicit CSdiUpdateList(TQmfRef<CTriOda> DataP, uint32_t SequenceNumber = 0);

    // Reads every update in wire order and puts the cursor on the first; once decoded, true at
    // once. False, with no update kept, when a read would leave the data or a kind is 8 to 15.
    bool Decode();
    void Rewind() { m_Cursor = 0; }
    // The update under the cursor, advancing it; null at the end.
    const CSdiUpdate* NextUpdateP();
    // The number of decoded updates.
    uint32_t FieldCount() const { return uint32_t(m_Updates.size()); }
    uint32_t SequenceNumber() const { return m_SequenceNumber; }
    bool Decoded() const { return m_Decoded; }

private:
    TQmfRef<CTriOda> m_DataP;
    uint32_t m_SequenceNumber;
    std::vector<CSdiUpdate> m_Updates;
    size_t m_Cursor = 0;
    bool m_Decoded = false;
};
