// Matching log entries against a filter's key value.
#include "Qmf/CQmfLogFilter.h"

// Finds the place of KeyType in the file's key string, the last one if it repeats ("ABA" with 'A'
// gives 2), so that Match need compare only that Subject value before notifying the filter.
CQmfLogFilterMatch::CQmfLogFilterMatch(CQmfLogFilter* FilterP, const char* KeyTypeStringP,
                                       char KeyType, uint32_t KeyVal)
    : m_KeyVal(KeyVal), m_FilterP(FilterP)
{
    for (int32_t i = 0;
         KeyType && KeyTypeStringP && i < int32_t(QmfLogKeyCount) && KeyTypeStringP[i]; ++i) {
        if (KeyTypeStringP[i] == KeyType) m_KeyIndex = i;
    }
}

void CQmfLogFilterMatch::Match(const TQmfRef<CQmfLogEntry>& EntryP) const
{
    if (m_FilterP && m_KeyIndex >= 0 && EntryP->Row().Subject[m_KeyIndex] == m_KeyVal)
        m_FilterP->Notify_Entry(EntryP);
}
