// Filters that receive the log entries whose subject carries a given key value.
#pragma once

#include "Qmf/CQmfLogEntry.h"
#include "Qmf/TQmfRef.h"

#include <cstdint>

// Implemented by the embedding program; called on the log task's thread.
class CQmfLogFilter
{
public:
    virtual ~CQmfLogFilter() = default;
    virtual void Notify_Entry(TQmfRef<CQmfLogEntry> EntryP) = 0;
};

// Passes an entry to its filter when the subject value of one key type equals KeyVal.
class CQmfLogFilterMatch
{
public:
    // KeyIndex: the position of KeyType among the up to 4 characters of KeyTypeStringP (the
    // last one when it occurs twice; the string may end early with a zero), or -1.
    CQmfLogFilterMatch(CQmfLogFilter* FilterP, const char* KeyTypeStringP, char KeyType,
                       uint32_t KeyVal);

    void Match(const TQmfRef<CQmfLogEntry>& EntryP) const;

    uint32_t KeyVal() const { return m_KeyVal; }
    int32_t KeyIndex() const { return m_KeyIndex; }
    CQmfLogFilter* FilterP() const { return m_FilterP; }

private:
    uint32_t m_KeyVal;
    int32_t m_KeyIndex = -1;
    CQmfLogFilter* m_FilterP;
};
