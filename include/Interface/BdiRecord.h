// BdiRecord: one billing record as a record set carries it: a head of 56 bytes, then the
// destination, source, message, subscriber and event identifier texts of their lengths, then
// McrCnt multiple-choice entries of 32 bytes, the whole padded to a multiple of 8 bytes.
#pragma once

#include "Interface/BdiEnumTables.h"

#include <cstddef>
#include <cstdint>

struct BdiRecord
{
    static constexpr uint32_t HeadSize = 56;
    static constexpr uint32_t McrSize = 32;

    // The first 4 bytes travel in network order, the next 4 as the sender wrote them.
    uint64_t SequenceNum;
    // As the sender wrote it.
    uint32_t Esn;
    uint8_t Module;
    uint8_t Msn;
    uint16_t MsgBitCnt;
    uint32_t Timestamp;
    uint32_t PAddr;
    uint32_t GAddr;
    uint32_t RegionID;
    uint32_t ServicePlanID;
    // BdiActivity.
    uint32_t Activity;
    // BDI_FLAGS bits.
    uint16_t Flags;
    uint16_t Code;
    uint16_t DstLen;
    uint16_t SrcLen;
    uint16_t MsgLen;
    uint16_t SubLen;
    // As the sender wrote it.
    uint16_t EventLen;
    uint16_t McrCnt;

    // The bytes a record of this head takes, padding included.
    uint32_t SizeOf() const;
    // The same for a head still in wire order at HeadP (HeadSize bytes).
    static uint32_t WireSizeOf(const uint8_t* HeadP);
    // Converts the fields that travel in network order, between wire and host order (the same
    // operation both ways).
    void Decode();
    void Encode() { Decode(); }

    // The texts after the head (DstP() to EventP()), each of its length, and MCR entry i of
    // McrCnt, each McrSize bytes; valid only within a record whose SizeOf() bytes are present.
    const char* DstP() const { return TextsP(); }
    const char* SrcP() const { return DstP() + DstLen; }
    const char* MsgP() const { return SrcP() + SrcLen; }
    const char* SubP() const { return MsgP() + MsgLen; }
    const char* EventP() const { return SubP() + SubLen; }
    const char* McrP(uint32_t i) const { return EventP() + EventLen + size_t(i) * McrSize; }

private:
    const char* TextsP() const { return reinterpret_cast<const char*>(this) + HeadSize; }
};

static_assert(sizeof(BdiRecord) == BdiRecord::HeadSize);
static_assert(offsetof(BdiRecord, Esn) == 8 && offsetof(BdiRecord, Module) == 12);
static_assert(offsetof(BdiRecord, Timestamp) == 16 && offsetof(BdiRecord, Activity) == 36);
static_assert(offsetof(BdiRecord, Flags) == 40 && offsetof(BdiRecord, EventLen) == 52);

// The bytes of a record whose texts and MCR entries take these lengths, padding included.
constexpr uint32_t BdiRecordSize(uint32_t TextBytes, uint32_t McrCnt)
{
    return (BdiRecord::HeadSize + TextBytes + McrCnt * BdiRecord::McrSize + 7) & ~7u;
}
