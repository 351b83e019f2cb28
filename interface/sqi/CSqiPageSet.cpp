// Page sets: the header and each page's values converted within the data received.
#include "Interface/CSqiPageSet.h"

#include "Qmf/QmfAssert.h"
#include "Qmf/QmfXdr.h"

#include <algorithm>
#include <cstring>

namespace {

// Reads a received page set in place: a head followed by pages of XDR values at a fixed stride.
// Decode checks the counts in the head against the bytes held, then converts head and values to
// host order. It must succeed before the pages are read; until then both counts are reported as 0.
uint32_t* PageP(uint8_t* BaseP, uint32_t p)
{
    return reinterpret_cast<uint32_t*>(BaseP + SqiPageSetHeadSize) + uint64_t(p) * SqiPageWords;
}

} // namespace

CSqiPageSet::CSqiPageSet(TQmfRef<CTriOda> DataP) : m_DataP(DataP) {}

bool CSqiPageSet::Decode()
{
    // Conversion overwrites the received values, so a second pass would spoil values already in
    // host order.
    if (m_Decoded) return true;
    uint8_t* BaseP = m_DataP->DataP();
    // The values are read in place: received data starts aligned.
    if (m_DataP->Used() < SqiPageSetHeadSize || reinterpret_cast<uintptr_t>(BaseP) % 4 != 0)
        return false;
    auto* HeadP = reinterpret_cast<SqiPageSet*>(BaseP);
    // The counts are swapped into locals, so a set that fails the checks stays exactly as
    // received.
    const uint32_t Values = QmfByteSwap(HeadP->ValuesPerPage);
    const uint32_t Pages = QmfByteSwap(HeadP->PageCount);
    // The limits are tested first, so SqiPageSetSize only works on bounded counts.
    if (Values > SqiMaxValuesPerPage || Pages > SqiMaxPages ||
        SqiPageSetSize(Values, Pages) > m_DataP->Used())
        return false;
    QmfFromXdr(HeadP);
    for (uint32_t p = 0; p < Pages; ++p) {
        uint32_t* ValuesP = PageP(BaseP, p);
        for (uint32_t i = 0; i < Values; ++i)
            QmfFromXdr(&ValuesP[i]);
    }
    m_Decoded = true;
    return true;
}

const SqiPageSet* CSqiPageSet::SetP() const
{
    return m_DataP->Used() < SqiPageSetHeadSize
               ? nullptr
               : reinterpret_cast<const SqiPageSet*>(m_DataP->DataP());
}

uint32_t CSqiPageSet::PageCount() const
{
    return m_Decoded ? SetP()->PageCount : 0;
}

uint32_t CSqiPageSet::ValuesPerPage() const
{
    return m_Decoded ? SetP()->ValuesPerPage : 0;
}

const uint32_t* CSqiPageSet::RegisterP(uint32_t p) const
{
    // Before Decode the page count is 0, so no index passes.
    QMF_ASSERT(p < PageCount());
    return PageP(m_DataP->DataP(), p);
}

QmfStatData_Subzone CSqiPageSet::PageRecord(uint32_t p) const
{
    QmfStatData_Subzone Record{};
    // Copies the shorter of page and record: with two values fewer than SqiRecordValues the last 8
    // bytes stay 0, and surplus values are left out.
    std::memcpy(&Record, RegisterP(p), std::min(ValuesPerPage(), SqiRecordValues) * 4);
    return Record;
}
