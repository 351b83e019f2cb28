// Constructors of the generic PDU classes.
#include "Qmf/CQmfGenericPdu.h"

#include "Qmf/QmfAssert.h"
#include "Qmf/QmfString.h"

#include <cstring>

namespace {

// Fills the fixed-size images of simple PDUs that carry numbers, lists or strings. Each class has
// a pair of constructors: one takes a deadline and the field values and writes them into m_Image,
// the other takes only an ID and a size and leaves the fields to the base class. Strings go
// through this helper, which deduces N from the array, so the copy limit follows the field when
// its width changes.
template <size_t N> void SetString(char (&FieldP)[N], const char* StringP)
{
    QmfStrNCpy(FieldP, StringP, N);
}

} // namespace

// The unnamed last argument carries no data; it only takes part in choosing the overload.
CQmfPdu_1Value::CQmfPdu_1Value(uint32_t PduID, uint32_t DeadlineTs, uint32_t Value, DummyArg)
    : TQmfImagePdu(PduID, DeadlineTs)
{
    m_Image.Value = Value;
}

// The extra {} selects the other base constructor, so the second number is taken as a size and not
// as a deadline. Both are uint32_t, so the compiler cannot notice a caller who mixes them up; the
// same holds for the other classes here.
CQmfPdu_1Value::CQmfPdu_1Value(uint32_t PduID, uint32_t Size) : TQmfImagePdu(PduID, Size, {}) {}

CQmfPdu_2Value::CQmfPdu_2Value(uint32_t PduID, uint32_t DeadlineTs, uint32_t Value1,
                               uint32_t Value2)
    : TQmfImagePdu(PduID, DeadlineTs)
{
    m_Image.Value1 = Value1;
    m_Image.Value2 = Value2;
}

CQmfPdu_2Value::CQmfPdu_2Value(uint32_t PduID, uint32_t Size) : TQmfImagePdu(PduID, Size, {}) {}

// The narrow value comes first. Swapped arguments would still convert implicitly, and a 64-bit
// value passed as Value32 would lose its upper half.
CQmfPdu_32And64::CQmfPdu_32And64(uint32_t PduID, uint32_t DeadlineTs, uint32_t Value32,
                                 uint64_t Value64)
    : TQmfImagePdu(PduID, DeadlineTs)
{
    m_Image.Value32 = Value32;
    m_Image.Value64 = Value64;
}

CQmfPdu_32And64::CQmfPdu_32And64(uint32_t PduID, uint32_t Size) : TQmfImagePdu(PduID, Size, {}) {}

CQmfPdu_List::CQmfPdu_List(uint32_t PduID, uint32_t DeadlineTs, uint32_t Count,
                           const uint32_t* EntriesP)
    : TQmfImagePdu(PduID, DeadlineTs)
{
    // Must come before the copy, which trusts Count for its length.
    QMF_ASSERT(Count <= QmfPduMaxListCount);
    m_Image.Count = Count;
    // Only the entries in use are copied: a Count of 3 copies 12 bytes. The slots behind them are
    // not written here, so readers have to go by Count.
    std::memcpy(m_Image.Entry, EntriesP, Count * sizeof(uint32_t));
}

CQmfPdu_List::CQmfPdu_List(uint32_t PduID, uint32_t Size) : TQmfImagePdu(PduID, Size, {}) {}

uint32_t CQmfPdu_List::Entry(uint32_t i) const
{
    // The bound is the list's maximum and not the current Count; an index between the two passes
    // but names no entry of this list.
    QMF_ASSERT(i < QmfPduMaxListCount);
    return m_Image.Entry[i];
}

// Flag is a single byte, so a wider argument is reduced modulo 256: 256 arrives as 0.
CQmfPdu_String::CQmfPdu_String(uint32_t PduID, uint32_t DeadlineTs, uint8_t Flag,
                               const char* StringP)
    : TQmfImagePdu(PduID, DeadlineTs)
{
    SetString(m_Image.String, StringP);
    m_Image.Flag = Flag;
}

CQmfPdu_String::CQmfPdu_String(uint32_t PduID, uint32_t Size) : TQmfImagePdu(PduID, Size, {}) {}

CQmfPdu_2String::CQmfPdu_2String(uint32_t PduID, uint32_t DeadlineTs, uint8_t Flag,
                                 const char* String1P, const char* String2P)
    : TQmfImagePdu(PduID, DeadlineTs)
{
    // Each string is limited by its own field, so a long first string takes no room from the
    // second.
    SetString(m_Image.String1, String1P);
    SetString(m_Image.String2, String2P);
    m_Image.Flag = Flag;
}

CQmfPdu_2String::CQmfPdu_2String(uint32_t PduID, uint32_t Size) : TQmfImagePdu(PduID, Size, {}) {}

// The flag precedes the value in the argument list; both are integers, so a swap would compile and
// cut the value to one byte.
CQmfPdu_StringAndValue::CQmfPdu_StringAndValue(uint32_t PduID, uint32_t DeadlineTs, uint8_t Flag,
                                               uint32_t Value, const char* StringP)
    : TQmfImagePdu(PduID, DeadlineTs)
{
    SetString(m_Image.String, StringP);
    m_Image.Flag = Flag;
    m_Image.Value = Value;
}

CQmfPdu_StringAndValue::CQmfPdu_StringAndValue(uint32_t PduID, uint32_t Size)
    : TQmfImagePdu(PduID, Size, {})
{
}

// Value1 and Value2 have the same type and are told apart by position alone.
CQmfPdu_StringAnd2Value::CQmfPdu_StringAnd2Value(uint32_t PduID, uint32_t DeadlineTs, uint8_t Flag,
                                                 uint32_t Value1, uint32_t Value2,
                                                 const char* StringP)
    : TQmfImagePdu(PduID, DeadlineTs)
{
    SetString(m_Image.String, StringP);
    m_Image.Flag = Flag;
    m_Image.Value1 = Value1;
    m_Image.Value2 = Value2;
}

CQmfPdu_StringAnd2Value::CQmfPdu_StringAnd2Value(uint32_t PduID, uint32_t Size)
    : TQmfImagePdu(PduID, Size, {})
{
}

// Does the same as the CQmfPdu_String constructor; the room for text comes from this class's own
// image through the deduced N.
CQmfPdu_LongString::CQmfPdu_LongString(uint32_t PduID, uint32_t DeadlineTs, uint8_t Flag,
                                       const char* StringP)
    : TQmfImagePdu(PduID, DeadlineTs)
{
    SetString(m_Image.String, StringP);
    m_Image.Flag = Flag;
}

CQmfPdu_LongString::CQmfPdu_LongString(uint32_t PduID, uint32_t Size)
    : TQmfImagePdu(PduID, Size, {})
{
}

CQmfPdu_2LongString::CQmfPdu_2LongString(uint32_t PduID, uint32_t DeadlineTs, uint8_t Flag,
                                         const char* String1P, const char* String2P)
    : TQmfImagePdu(PduID, DeadlineTs)
{
    // The helper is instantiated for the type of each field, so the two strings need not have
    // equal widths.
    SetString(m_Image.String1, String1P);
    SetString(m_Image.String2, String2P);
    m_Image.Flag = Flag;
}

CQmfPdu_2LongString::CQmfPdu_2LongString(uint32_t PduID, uint32_t Size)
    : TQmfImagePdu(PduID, Size, {})
{
}

CQmfPdu_LongStringAndValue::CQmfPdu_LongStringAndValue(uint32_t PduID, uint32_t DeadlineTs,
                                                       uint8_t Flag, uint32_t Value,
                                                       const char* StringP)
    : TQmfImagePdu(PduID, DeadlineTs)
{
    // The string is passed last but stored first; the three assignments touch separate fields and
    // do not depend on their order.
    SetString(m_Image.String, StringP);
    m_Image.Flag = Flag;
    m_Image.Value = Value;
}

CQmfPdu_LongStringAndValue::CQmfPdu_LongStringAndValue(uint32_t PduID, uint32_t Size)
    : TQmfImagePdu(PduID, Size, {})
{
}

CQmfPdu_LongStringAnd2Value::CQmfPdu_LongStringAnd2Value(uint32_t PduID, uint32_t DeadlineTs,
                                                         uint8_t Flag, uint32_t Value1,
                                                         uint32_t Value2, const char* StringP)
    : TQmfImagePdu(PduID, DeadlineTs)
{
    // A new string field should be set through SetString too, so that no length has to be repeated
    // by hand.
    SetString(m_Image.String, StringP);
    m_Image.Flag = Flag;
    m_Image.Value1 = Value1;
    m_Image.Value2 = Value2;
}

CQmfPdu_LongStringAnd2Value::CQmfPdu_LongStringAnd2Value(uint32_t PduID, uint32_t Size)
    : TQmfImagePdu(PduID, Size, {})
{
}
