// An alarm summary carried as out-of-line data: over the data of a received PDU, or built empty
// to be filled and sent.
#pragma once

#include "Interface/SsiAlarm.h"
#include "Qmf/CQmfPoolObj.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriOda.h"

#include <cstdint>

class CQmfPool;

class CSsiAlarmSummary : public CTriOda, public CQmfPoolObj
{
public:
    // Over received data, in wire order until Decode.
    explicit CSsiAlarmSummary(TQmfRef<CTriOda> DataP);
    // Room for Capacity alarms in a new zeroed segment from PoolP (the pool-less allocation when
    // null), in host order, with AlarmCount 0: the caller adds the alarms and sets the count.
    // Throws std::bad_alloc when the pool refuses.
    CSsiAlarmSummary(uint32_t Capacity, CQmfPool* PoolP);

    uint8_t* DataP() const override { return m_DataP->DataP(); }
    uint32_t Used() const override { return m_DataP->Used(); }
    uint32_t Size() const override { return m_DataP->Size(); }

    // The summary record; only its first AlarmCount alarms, and never more than the data holds.
    SsiAlarmSummary* Image() const { return reinterpret_cast<SsiAlarmSummary*>(DataP()); }
    // Alarms the data has room for.
    uint32_t Capacity() const;
    // Alarm i, below Capacity(); unlike Image()->Alarms it reaches past the declared 1024.
    SsiAlarm* AlarmP(uint32_t i) const;
    // The count field as it stands (host order once decoded); 0 when the data is shorter than
    // the summary's head.
    uint32_t AlarmCount() const;

    bool Encoded() const { return m_Encoded; }
    // To host order. False, with nothing converted, when the data is shorter than the summary's
    // head or than the alarms its count announces. A summary in host order stays as it is.
    bool Decode();
    // To wire order; false when the count exceeds the capacity (or the data has no head). A summary
    // in wire order stays as it is.
    bool Encode();

private:
    TQmfRef<CTriOda> m_DataP;
    bool m_Encoded;
};
