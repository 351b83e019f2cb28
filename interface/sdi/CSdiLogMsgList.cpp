// Log message lists: every read bounded by the data received. The records are all converted
// before any text is looked for, so that no conversion can move a text's terminating zero
// after it was found.
#include "Interface/CSdiLogMsgList.h"

#include "Interface/CSdiXdrStream.h"

#include <new>

CSdiLogMsgList::CSdiLogMsgList(TQmfRef<CTriOda> DataP, uint32_t SequenceNumber)
    : m_DataP(DataP), m_SequenceNumber(SequenceNumber)
{
}

bool CSdiLogMsgList::Decode()
{
    if (m_State != State::Undecoded) return m_State == State::Decoded;
    bool Ok = false;
    try {
        Ok = ReadRecords() && ReadTexts();
    } catch (const std::bad_alloc&) {
    }
    if (!Ok) m_Msgs.clear();
    m_Cursor = 0;
    m_State = Ok ? State::Decoded : State::Failed;
    return Ok;
}

bool CSdiLogMsgList::ReadRecords()
{
    CSdiXdrStream S(m_DataP->DataP(), m_DataP->Used());
    // The records of a message lie at multiples of 4 from the start: they can be read in place
    // when the data starts aligned, as received data does.
    if (reinterpret_cast<uintptr_t>(S.CurP()) % alignof(SdiLogCell) != 0) return false;
    uint16_t Skipped, Files;
    if (!S.Get(&Skipped) || !S.Get(&Files)) return false;
    for (uint32_t f = 0; f < Files; ++f) {
        uint32_t FileNum, Count;
        if (!S.Get(&FileNum) || !S.Get(&Count)) return false;
        // Each message takes a record of the data, so the count cannot run longer than it.
        for (uint32_t m = 0; m < Count; ++m) {
            if (!S.CheckRoom(sizeof(SdiLogCell))) return false;
            auto* CellP = reinterpret_cast<SdiLogCell*>(S.CurP());
            QmfFromXdr(CellP);
            m_Msgs.emplace_back(FileNum, CellP, nullptr);
            S.Advance(sizeof(SdiLogCell));
        }
    }
    return true;
}

bool CSdiLogMsgList::ReadTexts()
{
    const CSdiXdrStream S(m_DataP->DataP(), m_DataP->Used());
    for (CSdiLogMsg& Msg : m_Msgs) {
        const char* TextP;
        if (!S.GetZString(Msg.CellP()->TextOffset, &TextP)) return false;
        Msg = CSdiLogMsg(Msg.FileNum(), Msg.CellP(), TextP);
    }
    return true;
}

const CSdiLogMsg* CSdiLogMsgList::NextP()
{
    return m_Cursor < m_Msgs.size() ? &m_Msgs[m_Cursor++] : nullptr;
}
