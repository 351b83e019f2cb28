// The page record of a queue statistics page set (QmfStatData_Subzone): the tallies of one
// subzone for one hour, every field a 32-bit unsigned number. Each part is one list of fields,
// from which come the native records below and the public tally types (Tavrin/SqiTallies.h).
#pragma once

#include "Interface/SqiEnumTables.h"

#include <cstddef>
#include <cstdint>

// X(Name) for each field, in record order.
#define SQI_MSG_TALLY_FIELDS(X) X(MsgCnt) X(FcPayloadBitCnt) X(FcGrossCwCnt) X(RcGrossSlotCount)
// 33 fields, so 132 bytes for one channel. Exchanging two rows keeps the size and passes the
// checks at the end of the record, yet gives both values the wrong name; the order has to be kept
// by hand.
#define SQI_FCH_TALLY_FIELDS(X)                                                                    \
    X(Frame16002)                                                                                  \
    X(Frame16004)                                                                                  \
    X(Frame32002)                                                                                  \
    X(Frame32004)                                                                                  \
    X(FrameSilent)                                                                                 \
    X(Idle)                                                                                        \
    X(Biw)                                                                                         \
    X(Address)                                                                                     \
    X(Vector)                                                                                      \
    X(Data)                                                                                        \
    X(Empty)                                                                                       \
    X(Wru)                                                                                         \
    X(ChangeReg)                                                                                   \
    X(RegGrant)                                                                                    \
    X(RegDeny)                                                                                     \
    X(RegStandby)                                                                                  \
    X(SubzoneQ)                                                                                    \
    X(MemStatQ)                                                                                    \
    X(HixQ)                                                                                        \
    X(TranStatQ)                                                                                   \
    X(AdvMsn)                                                                                      \
    X(RelMsn)                                                                                      \
    X(MsgPendClr)                                                                                  \
    X(AbortTran)                                                                                   \
    X(ConfCmd)                                                                                     \
    X(Ack_Ack)                                                                                     \
    X(Ack_Nak)                                                                                     \
    X(Ack_Err)                                                                                     \
    X(Ack_Other)                                                                                   \
    X(Sim_0)                                                                                       \
    X(Sim_1)                                                                                       \
    X(Sim_2)                                                                                       \
    X(Sim_3)
// Four words, 16 bytes, repeated for each row of SQI_RCH_SLOTS: one row more here adds four words
// to a reverse channel tally.
#define SQI_RCH_SLOT_FIELDS(X) X(Good) X(Fail) X(Skip) X(Macro)
// The slot tallies that open a reverse channel tally.
#define SQI_RCH_SLOTS(X) X(Scheduled) X(Aloha) X(LiAloha) X(Li)
// 18 single counters that follow the four slot tallies, so SubNotifyCmd lies 64 bytes into the
// reverse channel tally.
#define SQI_RCH_TALLY_FIELDS(X)                                                                    \
    X(SubNotifyCmd)                                                                                \
    X(MemStatCmd)                                                                                  \
    X(TranCtlCmd)                                                                                  \
    X(McrCmd)                                                                                      \
    X(ErrorCmd)                                                                                    \
    X(MiscDataCmd)                                                                                 \
    X(ImReq)                                                                                       \
    X(CanMsgCmd)                                                                                   \
    X(IcReq)                                                                                       \
    X(ZoneRegReq)                                                                                  \
    X(ChangeRegRsp)                                                                                \
    X(SubQueryRsp)                                                                                 \
    X(MemStatRsp)                                                                                  \
    X(TranStatRsp)                                                                                 \
    X(MiscDataRsp)                                                                                 \
    X(WruRsp)                                                                                      \
    X(AckRsp)                                                                                      \
    X(SauRsp)
// Two words, 8 bytes, used for both QueueTime and ProcTime.
#define SQI_HOLD_TIME_FIELDS(X) X(Time) X(MsgCnt)

// The semicolon is part of the expansion, because the lists put nothing between their rows.
#define QM_SQI_WORD(Name) uint32_t Name;
// The type named here is declared further down; that works because the name is looked up where the
// macro is expanded, inside QmfStatData_RchTally, which must therefore stay below
// QmfStatData_RchSlot.
#define QM_SQI_SLOT(Name) QmfStatData_RchSlot Name;
// Ignores both arguments: a row adds one whatever its value, so the sum is the number of rows.
#define QM_SQI_COUNT(Name, Value) +1

// 16 bytes: four words without padding.
struct QmfStatData_MsgTally
{
    SQI_MSG_TALLY_FIELDS(QM_SQI_WORD)
};
// 132 bytes: 33 words without padding.
struct QmfStatData_FchTally
{
    SQI_FCH_TALLY_FIELDS(QM_SQI_WORD)
};
// 16 bytes; must be complete before QmfStatData_RchTally, which holds four of them by value.
struct QmfStatData_RchSlot
{
    SQI_RCH_SLOT_FIELDS(QM_SQI_WORD)
};
// 136 bytes: 4 slot tallies of 4 words, then 18 words, 34 in all.
struct QmfStatData_RchTally
{
    // The slot tallies come first in the record, so these two expansions must keep their order.
    SQI_RCH_SLOTS(QM_SQI_SLOT)
    SQI_RCH_TALLY_FIELDS(QM_SQI_WORD)
};
struct QmfStatData_HoldTime
{
    SQI_HOLD_TIME_FIELDS(QM_SQI_WORD)
};

// One message tally per kind of SQI_MSG_TALLY_TYPES; one tally per channel.
constexpr uint32_t SqiMsgTallyCount = 0 SQI_MSG_TALLY_TYPES(QM_SQI_COUNT);
// Sizes both the forward and the reverse channel arrays; valid indexes are 0 to 7.
constexpr uint32_t SqiChannelCount = 8;

// Made of 32-bit words throughout, so it has no padding and can be walked as SqiRecordValues
// consecutive numbers, 656 of them.
struct QmfStatData_Subzone
{
    // Indexed by SqiMsgKind.
    QmfStatData_MsgTally MsgTally[SqiMsgTallyCount];
    QmfStatData_FchTally FchTally[SqiChannelCount];
    QmfStatData_RchTally RchTally[SqiChannelCount];
    QmfStatData_HoldTime QueueTime;
    QmfStatData_HoldTime ProcTime;
};

#undef QM_SQI_WORD
#undef QM_SQI_SLOT
#undef QM_SQI_COUNT

// 29 message tallies of 16 bytes. These checks catch a change of size, such as a thirtieth kind
// moving this offset to 480, but not two fields of one list changing places.
static_assert(offsetof(QmfStatData_Subzone, FchTally) == 464);
// 464 + 8 x 132.
static_assert(offsetof(QmfStatData_Subzone, RchTally) == 1520);
// 1520 + 8 x 136.
static_assert(offsetof(QmfStatData_Subzone, QueueTime) == 2608);
// One hold time of 8 bytes after QueueTime.
static_assert(offsetof(QmfStatData_Subzone, ProcTime) == 2616);
// Ends right after ProcTime, 2616 + 8, so records laid end to end are 2624 bytes apart.
static_assert(sizeof(QmfStatData_Subzone) == 2624);

// The record's number of 32-bit values.
constexpr uint32_t SqiRecordValues = sizeof(QmfStatData_Subzone) / 4;
