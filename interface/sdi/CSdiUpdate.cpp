// Field values of status pages.
#include "Interface/CSdiUpdate.h"

#include <cstring>

// The type code set by each of these factories decides which member of m_Value the getters may
// read.
CSdiUpdate CSdiUpdate::OfDouble(uint32_t PageNum, uint32_t FieldNum, double Value)
{
    CSdiUpdate U(PageNum, FieldNum, SdiType_Double);
    U.m_Value.Double = Value;
    return U;
}

CSdiUpdate CSdiUpdate::OfUnsigned(uint32_t PageNum, uint32_t FieldNum, uint32_t Value)
{
    CSdiUpdate U(PageNum, FieldNum, SdiType_Unsigned);
    U.m_Value.Unsigned = Value;
    return U;
}

CSdiUpdate CSdiUpdate::OfSigned(uint32_t PageNum, uint32_t FieldNum, int32_t Value)
{
    CSdiUpdate U(PageNum, FieldNum, SdiType_Signed);
    U.m_Value.Signed = Value;
    return U;
}

// The value lies in the type code itself, so m_Value is not set.
CSdiUpdate CSdiUpdate::OfBool(uint32_t PageNum, uint32_t FieldNum, bool Value)
{
    return CSdiUpdate(PageNum, FieldNum, Value ? SdiType_True : SdiType_False);
}

// Only the pointer is kept, so the text must outlive the update. It must not be null, because
// ValueSize runs strlen on it.
CSdiUpdate CSdiUpdate::OfString(uint32_t PageNum, uint32_t FieldNum, const char* TextP)
{
    CSdiUpdate U(PageNum, FieldNum, SdiType_String);
    U.m_Value.P = TextP;
    return U;
}

// The bytes are not copied either; the length is stored beside the pointer since nothing in the
// data marks its end.
CSdiUpdate CSdiUpdate::OfBytes(uint32_t PageNum, uint32_t FieldNum, const uint8_t* DataP,
                               uint32_t Length)
{
    CSdiUpdate U(PageNum, FieldNum, SdiType_Bytes, Length);
    U.m_Value.P = DataP;
    return U;
}

// Both boolean codes give the one kind Bool, and a code not listed counts as Bytes.
SdiValueKind CSdiUpdate::Type() const
{
    switch (m_Type) {
    case SdiType_Double:
        return SdiValueKind::Double;
    case SdiType_Unsigned:
        return SdiValueKind::Unsigned;
    case SdiType_Signed:
        return SdiValueKind::Signed;
    case SdiType_False:
    case SdiType_True:
        return SdiValueKind::Bool;
    case SdiType_String:
        return SdiValueKind::String;
    default:
        return SdiValueKind::Bytes;
    }
}

// The getters do not convert: each succeeds only for its own type, so an unsigned 5 cannot be read
// as int32_t. On false the output is left untouched, which lets callers try one getter after
// another.
bool CSdiUpdate::GetVal(double* ValueP) const
{
    if (m_Type != SdiType_Double) return false;
    *ValueP = m_Value.Double;
    return true;
}

bool CSdiUpdate::GetVal(uint32_t* ValueP) const
{
    if (m_Type != SdiType_Unsigned) return false;
    *ValueP = m_Value.Unsigned;
    return true;
}

bool CSdiUpdate::GetVal(int32_t* ValueP) const
{
    if (m_Type != SdiType_Signed) return false;
    *ValueP = m_Value.Signed;
    return true;
}

bool CSdiUpdate::GetVal(bool* ValueP) const
{
    // Two codes are valid here, so the kind is tested instead of the code.
    if (Type() != SdiValueKind::Bool) return false;
    *ValueP = m_Type == SdiType_True;
    return true;
}

bool CSdiUpdate::GetVal(const char** TextPP) const
{
    if (m_Type != SdiType_String) return false;
    *TextPP = static_cast<const char*>(m_Value.P);
    return true;
}

bool CSdiUpdate::GetVal(const uint8_t** DataPP, uint32_t* LengthP) const
{
    if (m_Type != SdiType_Bytes) return false;
    *DataPP = static_cast<const uint8_t*>(m_Value.P);
    *LengthP = m_Length;
    return true;
}

// Null for numbers and booleans, which have no storage outside the object.
const void* CSdiUpdate::ValueP() const
{
    return m_Type == SdiType_String || m_Type == SdiType_Bytes ? m_Value.P : nullptr;
}

// A string counts its terminating zero, so "abc" gives 4; numbers and booleans give 0, as they
// need no outside storage.
uint32_t CSdiUpdate::ValueSize() const
{
    if (m_Type == SdiType_String)
        return uint32_t(std::strlen(static_cast<const char*>(m_Value.P)) + 1);
    return m_Type == SdiType_Bytes ? m_Length : 0;
}

// Gives a copy whose text or bytes are looked for at a new address, with type and length
// unchanged. The caller must already have put the same value there.
CSdiUpdate CSdiUpdate::WithValueAt(const void* ValueP) const
{
    CSdiUpdate U = *this;
    // The qualifier is needed because the parameter hides the method of the same name. Values held
    // in the object are left alone.
    if (this->ValueP()) U.m_Value.P = ValueP;
    return U;
}
