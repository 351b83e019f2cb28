// Encoding page sets.
#include "Interface/CSqiPageSetSrc.h"

#include "Qmf/CQmfSegOda.h"
#include "Qmf/QmfXdr.h"

#include <cstring>
#include <new>

// Collects page records and encodes them as one block in XDR order, the head first and then the
// pages at a fixed stride. Add stores a copy and returns false once SqiMaxPages are held; Encode
// leaves the collection unchanged and can be repeated.
bool CSqiPageSetSrc::Add(const QmfStatData_Subzone& Page)
{
    if (m_Pages.size() >= SqiMaxPages) return false;
    m_Pages.push_back(Page);
    return true;
}

bool CSqiPageSetSrc::Encode(CQmfPool* PoolP, TQmfRef<CTriOda>* DataP) const
{
    const uint32_t Size =
        uint32_t(SqiPageSetHeadSize + m_Pages.size() * SqiPageWords * sizeof(uint32_t));
    try {
        *DataP = QmfPoolNew<CQmfSegOda>(PoolP, Size, PoolP);
    } catch (const std::bad_alloc&) {
        return false;
    }
    uint8_t* OutP = (*DataP)->DataP();
    // Words of a page's stride beyond its SqiRecordValues values are never written below, so they
    // must be cleared here.
    std::memset(OutP, 0, Size);
    // Converting a copy keeps m_Head in host order for the next Encode.
    SqiPageSet Head = m_Head;
    Head.ValuesPerPage = SqiRecordValues;
    Head.PageCount = uint32_t(m_Pages.size());
    QmfToXdr(&Head);
    std::memcpy(OutP, &Head, sizeof Head);
    for (size_t p = 0; p < m_Pages.size(); ++p) {
        uint32_t Values[SqiRecordValues];
        std::memcpy(Values, &m_Pages[p], sizeof Values);
        uint8_t* PageP = OutP + SqiPageSetHeadSize + p * SqiPageWords * sizeof(uint32_t);
        for (uint32_t i = 0; i < SqiRecordValues; ++i)
            QmfToXdr(PageP + 4 * i, Values[i]);
    }
    return true;
}
