// The 32-byte header of a log file and the ring arithmetic over its record slots.
#pragma once

#include "Qmf/QmfLogRow.h"

#include <cstddef>
#include <cstdint>

constexpr uint32_t QmfLogMagic = 0x56E2DABB;
constexpr uint32_t QmfLogHeadSize = 32;
// The most slots a file whose length fits 32 bits can hold.
constexpr uint32_t QmfLogMaxSlots = (UINT32_MAX - QmfLogHeadSize) / QmfLogRowSize;

// File offset of a record slot, and the length of a file of Slots slots.
constexpr uint32_t QmfLogSlotOffset(uint32_t Slot)
{
    return QmfLogHeadSize + QmfLogRowSize * Slot;
}
constexpr uint64_t QmfLogFileBytes(uint32_t Slots)
{
    return QmfLogHeadSize + uint64_t(QmfLogRowSize) * Slots;
}

// Eight native-order words; all of them add up to 0 modulo 2^32. Sequence numbers count every
// record ever written and wrap modulo 2^32 like the counter that holds them.
struct QmfLogHead
{
    uint32_t Magic;
    uint32_t Size;                 // record slots in the file
    uint32_t EntryCount;           // slots that hold records
    uint32_t Next;                 // slot written next
    uint32_t NextSeqN;             // sequence number of the next record
    char KeyTypes[QmfLogKeyCount]; // key-type characters, padded with zero bytes
    uint32_t Reserved;
    uint32_t Sum;

    // A header for an empty file of Size slots; the first up to 4 characters of KeyStringP
    // (which may be null) become the key types.
    void Init(uint32_t Size, const char* KeyStringP);
    void SetSum();
    // Magic, sum, and Next and EntryCount within Size.
    bool ChkSum() const;
    // The slots lie within a file of FileSize bytes.
    bool FitsIn(uint32_t FileSize) const { return QmfLogFileBytes(Size) <= FileSize; }

    // The record SeqN is one of the EntryCount newest.
    bool Holds(uint32_t SeqN) const;
    uint32_t OldestSeqN() const { return NextSeqN - EntryCount; }
    // The slot of a record that Holds() accepts.
    uint32_t SlotOf(uint32_t SeqN) const;
    // Counts the record just written into slot Next (SetSum is left to the caller).
    void Advance();
};

static_assert(sizeof(QmfLogHead) == QmfLogHeadSize, "a log file header is 32 bytes");
static_assert(offsetof(QmfLogHead, KeyTypes) == 20, "fixed header layout");
static_assert(offsetof(QmfLogHead, Sum) == 28, "fixed header layout");
