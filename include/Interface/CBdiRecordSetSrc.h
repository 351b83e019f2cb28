// CBdiRecordSetSrc: a record set as a server sends it (the layout of CBdiRecordSet.h), made from
// records given in host order with their texts.
#pragma once

#include "Interface/BdiRecord.h"
#include "Interface/CBdiRecordSet.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriOda.h"

#include <cstdint>
#include <string>
#include <vector>

// One record to send: the head's fields in host order (its lengths are the encoder's), its
// texts, and its MCR entries (each cut to 32 bytes, zero-filled).
struct BdiRecordSrc
{
    BdiRecord Head{};
    std::string Dst, Src, Msg, Sub, Event;
    std::vector<std::string> Mcr;

    // The bytes the record takes in a set, padding included.
    uint32_t SizeOf() const;
};

class CBdiRecordSetSrc
{
public:
    // False, adding nothing, once the set holds BdiMaxRecords records, or for a text or an MCR
    // list longer than 65535.
    bool Add(const BdiRecordSrc& Record);
    uint32_t Count() const { return uint32_t(m_Records.size()); }
    // The bytes the set takes.
    uint32_t SizeOf() const;

    // The set with the overflow flag and the remaining count, in a new segment from PoolP (the
    // pool-less allocation when null); false when no memory is left.
    bool Encode(bool Overflow, uint32_t Remaining, CQmfPool* PoolP, TQmfRef<CTriOda>* DataP) const;

private:
    std::vector<BdiRecordSrc> m_Records;
};
