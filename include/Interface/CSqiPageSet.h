// CSqiPageSet: the pages of a range of hours, one per subzone, over the out-of-line data of a
// list or sum answer. Page set layout: a header of seven 32-bit words (SqiPageSet), words 1 to 6
// most significant byte first and word 7 as the sender's bytes, then the data area, where page p
// starts at word 1024 x p and its first ValuesPerPage words are its values, most significant
// byte first. The client reads only ValuesPerPage and PageCount; the other words are the
// server's.
#pragma once

#include "Interface/SqiPageRecord.h"
#include "Qmf/CQmfPoolObj.h"
#include "Qmf/CQmfVRefObj.h"
#include "Qmf/QmfXdr.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriOda.h"

#include <cstdint>

struct SqiPageSet
{
    uint32_t Head1;
    uint32_t Head2;
    uint32_t ValuesPerPage;
    uint32_t Head4;
    uint32_t Head5;
    uint32_t PageCount;
    // Not converted: it stays as the sender wrote it.
    uint32_t Head7;
};

// Words 1 to 6 between host and wire order.
inline void QmfToXdr(SqiPageSet* HeadP)
{
    for (uint32_t* WordP : {&HeadP->Head1, &HeadP->Head2, &HeadP->ValuesPerPage, &HeadP->Head4,
                            &HeadP->Head5, &HeadP->PageCount})
        QmfToXdr(WordP);
}
inline void QmfFromXdr(SqiPageSet* HeadP)
{
    QmfToXdr(HeadP);
}

constexpr uint32_t SqiPageSetHeadSize = sizeof(SqiPageSet);
// Each page takes a slot of this many words of the data area.
constexpr uint32_t SqiPageWords = 1024;
constexpr uint32_t SqiMaxValuesPerPage = 1024;
constexpr uint32_t SqiMaxPages = 24;

// The bytes a page set of PageCount pages of ValuesPerPage values takes: its header, the slots
// of all pages but the last, and the last page's values.
constexpr uint64_t SqiPageSetSize(uint32_t ValuesPerPage, uint32_t PageCount)
{
    return SqiPageSetHeadSize +
           (PageCount ? (uint64_t(PageCount - 1) * SqiPageWords + ValuesPerPage) * 4 : 0);
}

class CSqiPageSet : public CQmfPoolObj, public virtual CQmfVRefObj
{
public:
    // Over received data, in wire order until Decode.
    explicit CSqiPageSet(TQmfRef<CTriOda> DataP);

    // Converts words 1 to 6 of the header and each page's values to host order. False, with
    // nothing converted, when the header is cut, ValuesPerPage is above 1024, PageCount above
    // 24, or the data is shorter than SqiPageSetSize. Once decoded, true at once.
    bool Decode();
    bool Decoded() const { return m_Decoded; }

    // The header, in host order once decoded; null when the data is shorter than it.
    const SqiPageSet* SetP() const;
    // 0 until decoded.
    uint32_t PageCount() const;
    uint32_t ValuesPerPage() const;
    // The values of page p, below PageCount(): ValuesPerPage() words.
    const uint32_t* RegisterP(uint32_t p) const;
    // Page p, below PageCount(), as a record: its values up to the record's size, zero beyond
    // them.
    QmfStatData_Subzone PageRecord(uint32_t p) const;

    TQmfRef<CTriOda> DataP() const { return m_DataP; }

private:
    TQmfRef<CTriOda> m_DataP;
    bool m_Decoded = false;
};
