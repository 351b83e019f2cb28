// One log line on its way to a logger's file and filters.
#pragma once

#include "Qmf/CQmfLogKeySet.h"
#include "Qmf/CQmfPoolObj.h"
#include "Qmf/CQmfVRefObj.h"
#include "Qmf/QmfLogRow.h"

#include <cstdint>

// Allocated from the log task's pool (CQmfLogger::NewEntryP) and counted.
class CQmfLogEntry : public CQmfPoolObj, public virtual CQmfVRefObj
{
public:
    CQmfLogEntry() { m_Row.Text[0] = '\0'; }

    QmfLogRow& Row() { return m_Row; }
    const QmfLogRow& Row() const { return m_Row; }
    CQmfLogKeySet& KeySet() { return m_KeySet; }
    const CQmfLogKeySet& KeySet() const { return m_KeySet; }

    // The text length; when none was set, measured within the record's text and kept.
    uint32_t EntryLen()
    {
        if (m_EntryLen == 0) m_EntryLen = static_cast<uint32_t>(m_Row.TextLen());
        return m_EntryLen;
    }
    void EntryLen(uint32_t Len) { m_EntryLen = Len; }

private:
    QmfLogRow m_Row{};
    CQmfLogKeySet m_KeySet{};
    uint32_t m_EntryLen = 0;
};
