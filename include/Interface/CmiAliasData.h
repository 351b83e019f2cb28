// The result of an alias-info lookup, carried as out-of-line data: the alias's type, address,
// flags and message-device count, its alias records and its custom multiple-choice texts.
#pragma once

#include "Qmf/CQmfPool.h"
#include "Qmf/CQmfPoolObj.h"
#include "Qmf/CQmfVRefObj.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriOda.h"

#include <cstdint>
#include <string_view>

// Layout of the data (offsets in bytes):
//   0 alias type, 1-3 reserved, 4 address, 8 flags, 12 message-device count, 16 record count N,
//   20 custom MCR count M (little-endian), 24 the N records of 40 bytes, then the M texts of 16
//   bytes, which start at 64 when N is 0 (the data is never shorter than 64 bytes).
// All but M are in network order on the wire. A CmiAliasData over received data is in wire
// order until Decode; a new one is in host order until Encode. The accessors read and write
// the fields as they stand, and never outside the data: a field the data does not reach reads
// as 0 (or nothing) and is not written.
class CmiAliasData : public CQmfPoolObj, public virtual CQmfVRefObj
{
public:
    static constexpr uint32_t HeadSize = 24;
    static constexpr uint32_t MinSize = 64;
    static constexpr uint32_t RecSize = 40;
    static constexpr uint32_t McrSize = 16;

    // One alias record. Names are 16 bytes of text, NUL-terminated unless they fill them.
    struct AliasData
    {
        static constexpr size_t NameSize = 16;

        uint32_t Address;
        char FirstName[NameSize];
        char LastName[NameSize];
        uint32_t Flags;

        std::string_view FirstNameView() const;
        std::string_view LastNameView() const;
    };
    static_assert(sizeof(AliasData) == RecSize);

    // The length of the data for RecCount records and McrCount texts (more than 32 bits can
    // hold for counts no data can have).
    static uint64_t LayoutSize(uint64_t RecCount, uint64_t McrCount);

    // Over received data (null: none), in wire order.
    CmiAliasData(TQmfRef<CQmfPool> PoolP, TQmfRef<CTriOda> OdaP);
    // New zeroed data from PoolP (the pool-less allocation when null) for RecCount records and
    // McrCount texts, in host order, with both counts and the message-device count set to
    // RecCount. Throws std::bad_alloc when the pool refuses or the data would exceed 4 GiB.
    CmiAliasData(TQmfRef<CQmfPool> PoolP, uint32_t RecCount, uint32_t McrCount);

    uint8_t GetAliasType() const;
    void SetAliasType(uint8_t Type);
    uint32_t GetAddress() const;
    void SetAddress(uint32_t Address);
    uint32_t GetFlags() const;
    void SetFlags(uint32_t Flags);
    uint32_t GetMsgDeviceCount() const;
    void SetMsgDeviceCount(uint32_t Count);
    uint32_t GetAliasRecCount() const;
    // False, with nothing read or written, for an index at or beyond the record count or a
    // record the data does not hold.
    bool GetAliasRec(uint32_t i, AliasData* RecP) const;
    bool SetAliasRec(uint32_t i, const AliasData& Rec);
    uint32_t GetCustomMCRCount() const;
    // Text i (empty beyond the count or the data); the set copies at most 16 bytes.
    std::string_view GetCustomMCR(uint32_t i) const;
    bool SetCustomMCR(uint32_t i, const char* TextP);

    TQmfRef<CTriOda> GetOda() const { return m_OdaP; }
    // Takes received data, in wire order.
    void SetOda(TQmfRef<CTriOda> OdaP);
    bool Encoded() const { return m_Encoded; }

    // To host order: false, with nothing converted, when the data's length is not the layout
    // length for its counts. Data in host order stays as it is.
    bool Decode() { return Reorder(false); }
    // To wire order: false, with nothing converted, when the length is not the layout length.
    // Data in wire order stays as it is.
    bool Encode() { return Reorder(true); }

private:
    uint32_t Len() const;
    uint32_t Word(uint32_t Offset) const;
    void SetWord(uint32_t Offset, uint32_t Value);
    // Offset of record i or text i, or 0 when the data does not hold it.
    uint64_t RecOffset(uint32_t i) const;
    uint64_t McrOffset(uint32_t i) const;
    // Converts the head's network-order fields and those of RecCount records.
    void Convert(uint32_t RecCount);
    bool Reorder(bool ToWire);

    TQmfRef<CQmfPool> m_PoolP;
    TQmfRef<CTriOda> m_OdaP;
    bool m_Encoded;
};
