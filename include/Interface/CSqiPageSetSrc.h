// CSqiPageSetSrc: a page set as a server sends it (the layout of CSqiPageSet.h), made from page
// records: each page in a slot of its own, with the record's values.
#pragma once

#include "Interface/CSqiPageSet.h"
#include "Interface/SqiPageRecord.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriOda.h"

#include <cstdint>
#include <vector>

class CSqiPageSetSrc
{
public:
    // Head gives the header words that are the server's (1, 2, 4, 5 and 7, in host order; word
    // 7 goes as it is); values per page and page count are the encoder's.
    explicit CSqiPageSetSrc(const SqiPageSet& Head) : m_Head(Head) {}

    // False, adding nothing, once the set holds 24 pages.
    bool Add(const QmfStatData_Subzone& Page);

    // The set in a new segment from PoolP (the pool-less allocation when null), every page in
    // its slot of 1024 words; false when no memory is left.
    bool Encode(CQmfPool* PoolP, TQmfRef<CTriOda>* DataP) const;

private:
    SqiPageSet m_Head;
    std::vector<QmfStatData_Subzone> m_Pages;
};
