// The tallies of a queue statistics page as public values: SqiMsgTallyType, the kinds of
// message a page tallies, and the value types SqiMsgTally, SqiFchTally, SqiRchSlotTally,
// SqiRchTally and SqiHoldTime, each field of the page record widened without sign.
#pragma once

#include "Interface/SqiEnumTables.h"
#include "Interface/SqiPageRecord.h"
#include "Qmf/QmfEnumTable.h"

#include <cstdint>

namespace Tavrin::QuillmorDotNet {

#define QM_SQI_MSG_TALLY_TYPE(Name, Value) Name = Value,
enum class SqiMsgTallyType : uint32_t
{
    SQI_MSG_TALLY_TYPES(QM_SQI_MSG_TALLY_TYPE)
};
#undef QM_SQI_MSG_TALLY_TYPE

#define QM_SQI_MSG_TALLY_TYPE_NAME(Name, Value) {SqiMsgTallyType::Name, #Name},
inline constexpr TQmfEnumName<SqiMsgTallyType> SqiMsgTallyTypeNames[] = {
    SQI_MSG_TALLY_TYPES(QM_SQI_MSG_TALLY_TYPE_NAME)};
#undef QM_SQI_MSG_TALLY_TYPE_NAME

#define QM_SQI_TALLY_MEMBER(Name) int64_t m_##Name = 0;
#define QM_SQI_TALLY_GETTER(Name)                                                                  \
    int64_t Name() const noexcept                                                                  \
    {                                                                                              \
        return m_##Name;                                                                           \
    }
#define QM_SQI_TALLY_FROM(Name) m_##Name = int64_t{Record.Name};

// A value type of Fields (a field list of SqiPageRecord.h), made from its native record; all
// zero when made empty.
#define QM_SQI_TALLY_TYPE(Class, RecordT, Fields)                                                  \
    class Class                                                                                    \
    {                                                                                              \
    public:                                                                                        \
        Class() = default;                                                                         \
        explicit Class(const RecordT& Record){                                                     \
            Fields(QM_SQI_TALLY_FROM)} Fields(QM_SQI_TALLY_GETTER)                                 \
                                                                                                   \
            private : Fields(QM_SQI_TALLY_MEMBER)                                                  \
    };

QM_SQI_TALLY_TYPE(SqiMsgTally, QmfStatData_MsgTally, SQI_MSG_TALLY_FIELDS)
QM_SQI_TALLY_TYPE(SqiFchTally, QmfStatData_FchTally, SQI_FCH_TALLY_FIELDS)
QM_SQI_TALLY_TYPE(SqiRchSlotTally, QmfStatData_RchSlot, SQI_RCH_SLOT_FIELDS)
QM_SQI_TALLY_TYPE(SqiHoldTime, QmfStatData_HoldTime, SQI_HOLD_TIME_FIELDS)

#define QM_SQI_SLOT_MEMBER(Name) SqiRchSlotTally m_##Name;
#define QM_SQI_SLOT_GETTER(Name)                                                                   \
    const SqiRchSlotTally& Name() const noexcept                                                   \
    {                                                                                              \
        return m_##Name;                                                                           \
    }
#define QM_SQI_SLOT_FROM(Name) m_##Name = SqiRchSlotTally(Record.Name);

// A reverse channel's four slot tallies, then its command and response counts.
class SqiRchTally
{
public:
    SqiRchTally() = default;
    explicit SqiRchTally(const QmfStatData_RchTally& Record){
        SQI_RCH_SLOTS(QM_SQI_SLOT_FROM)
            SQI_RCH_TALLY_FIELDS(QM_SQI_TALLY_FROM)} SQI_RCH_SLOTS(QM_SQI_SLOT_GETTER)
        SQI_RCH_TALLY_FIELDS(QM_SQI_TALLY_GETTER)

            private : SQI_RCH_SLOTS(QM_SQI_SLOT_MEMBER) SQI_RCH_TALLY_FIELDS(QM_SQI_TALLY_MEMBER)
};

#undef QM_SQI_TALLY_TYPE
#undef QM_SQI_TALLY_MEMBER
#undef QM_SQI_TALLY_GETTER
#undef QM_SQI_TALLY_FROM
#undef QM_SQI_SLOT_MEMBER
#undef QM_SQI_SLOT_GETTER
#undef QM_SQI_SLOT_FROM

} // namespace Tavrin::QuillmorDotNet
