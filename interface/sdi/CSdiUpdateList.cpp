// Update lists: every read bounded by the data received.
#include "Interface/CSdiUpdateList.h"

#include "Interface/CSdiXdrStream.h"

#include <new>

namespace {

// The value of a field of kind Kind at Offset, into *UpdateP; false when it is not inside.
bool ReadValue(const CSdiXdrStream& S, uint32_t PageNum, uint32_t FieldNum, uint16_t TypeLen,
               uint16_t Offset, CSdiUpdate* UpdateP)
{
    // The top 4 bits are the kind and the low 12 the length: 0x3010 is kind 3 with length 16.
    const uint32_t Kind = TypeLen >> 12;
    switch (Kind) {
    // Kind 0 is an empty text, as CSdiUpdateListSrc writes it; Offset is not looked at.
    case 0:
        *UpdateP = CSdiUpdate::OfString(PageNum, FieldNum, "");
        return true;
    case SdiType_Double: {
        double Value;
        // Offset counts from the start of the data, not from the read position, which stays in the
        // field table.
        if (!S.Get(Offset, &Value)) return false;
        *UpdateP = CSdiUpdate::OfDouble(PageNum, FieldNum, Value);
        return true;
    }
    case SdiType_Unsigned: {
        uint32_t Value;
        if (!S.Get(Offset, &Value)) return false;
        *UpdateP = CSdiUpdate::OfUnsigned(PageNum, FieldNum, Value);
        return true;
    }
    case SdiType_Signed: {
        int32_t Value;
        if (!S.Get(Offset, &Value)) return false;
        *UpdateP = CSdiUpdate::OfSigned(PageNum, FieldNum, Value);
        return true;
    }
    // The kind alone gives the value, so Offset is ignored.
    case SdiType_False:
    case SdiType_True:
        *UpdateP = CSdiUpdate::OfBool(PageNum, FieldNum, Kind == SdiType_True);
        return true;
    case SdiType_String: {
        const char* TextP;
        // The text is not copied: the update points into the received data, which the list keeps
        // referenced through m_DataP.
        if (!S.GetZString(Offset, &TextP)) return false;
        *UpdateP = CSdiUpdate::OfString(PageNum, FieldNum, TextP);
        return true;
    }
    case SdiType_Bytes: {
        const uint32_t Length = TypeLen & 0xFFF;
        const uint8_t* DataP;
        if (!S.GetU8Array(Offset, Length, &DataP)) return false;
        *UpdateP = CSdiUpdate::OfBytes(PageNum, FieldNum, DataP, Length);
        return true;
    }
    // An unknown kind makes the whole Decode fail, not just this field.
    default:
        return false;
    }
}

} // namespace

CSdiUpdateList::CSdiUpdateList(TQmfRef<CTriOda> DataP, uint32_t SequenceNumber)
    : m_DataP(DataP), m_SequenceNumber(SequenceNumber)
{
}

// After a success, further calls return true at once and leave the cursor where it is. After a
// failure the list is empty, and another call starts over from the beginning of the data.
bool CSdiUpdateList::Decode()
{
    if (m_Decoded) return true;
    CSdiXdrStream S(m_DataP->DataP(), m_DataP->Used());
    // Every page and field read takes 8 bytes of the data, so the counts cannot run longer
    // than the data does.
    uint32_t Pages;
    bool Ok = S.Get(&Pages);
    try {
        // Ok is part of both loop conditions, so the first failed read ends both loops.
        for (uint32_t p = 0; Ok && p < Pages; ++p) {
            uint32_t PageNum, Fields;
            Ok = S.Get(&PageNum) && S.Get(&Fields);
            for (uint32_t f = 0; Ok && f < Fields; ++f) {
                uint32_t FieldNum;
                uint16_t TypeLen, Offset;
                // A starting value that ReadValue overwrites; it is pushed only if the read
                // succeeded.
                CSdiUpdate Update = CSdiUpdate::OfBool(0, 0, false);
                // The order of these reads is the wire layout: 4 bytes of field number, 2 of type
                // and length, 2 of offset.
                Ok = S.Get(&FieldNum) && S.Get(&TypeLen) && S.Get(&Offset) &&
                     ReadValue(S, PageNum, FieldNum, TypeLen, Offset, &Update);
                if (Ok) m_Updates.push_back(Update);
            }
        }
    } catch (const std::bad_alloc&) {
        Ok = false;
    }
    if (!Ok) {
        // Updates read before the error are discarded too, so callers never see part of a list.
        m_Updates.clear();
        return false;
    }
    m_Cursor = 0;
    m_Decoded = true;
    return true;
}

// Gives each update once, then null. The pointer stays valid while the list lives, since a decoded
// list is not changed again.
const CSdiUpdate* CSdiUpdateList::NextUpdateP()
{
    return m_Cursor < m_Updates.size() ? &m_Updates[m_Cursor++] : nullptr;
}
