// Conversion and checks of the generic body images. Fields of the packed images are read and
// written by value (never through pointers), since they need not be aligned.
#include "Qmf/QmfPduImages.h"

#include "Qmf/QmfString.h"
#include "Qmf/QmfXdr.h"

namespace {

// Reverses the byte order of the numbers in generic body images and checks images that were
// received. Encode works in place, so a second call undoes the first. Decode converts first and
// then reports whether the strings are terminated and the list count is in range; images of
// numbers alone have nothing to check and give true. Strings are not changed by either.
template <typename T> T Swapped(T Field)
{
    if constexpr (sizeof(T) == 8)
        return __builtin_bswap64(Field);
    else
        return QmfByteSwap(Field);
}

// Taking the field as an array reference gives N its declared size, so the check is tied to the
// field's own length.
template <size_t N> bool Terminated(const char (&FieldP)[N])
{
    return QmfHasZTerm(FieldP, N);
}

} // namespace

// Each conversion is its own inverse, so Decode runs Encode.
void QmfPduImage_1Value::Encode()
{
    Value = Swapped(Value);
}

bool QmfPduImage_1Value::Decode()
{
    Encode();
    return true;
}

void QmfPduImage_2Value::Encode()
{
    Value1 = Swapped(Value1);
    Value2 = Swapped(Value2);
}

bool QmfPduImage_2Value::Decode()
{
    Encode();
    return true;
}

void QmfPduImage_32And64::Encode()
{
    Value32 = Swapped(Value32);
    Value64 = Swapped(Value64);
}

bool QmfPduImage_32And64::Decode()
{
    Encode();
    return true;
}

void QmfPduImage_List::Encode()
{
    Count = Swapped(Count);
    // The whole array is swapped whatever Count says: after the line above, Count is in swapped
    // order when encoding and still unchecked when decoding, so it cannot bound the loop.
    for (uint32_t i = 0; i < QmfPduMaxListCount; ++i)
        Entry[i] = Swapped(Entry[i]);
}

bool QmfPduImage_List::Decode()
{
    Encode();
    // A full list is accepted. A larger Count is refused, since a reader looping up to it would
    // leave Entry; the fields are already converted by then.
    return Count <= QmfPduMaxListCount;
}

bool QmfPduImage_String::Decode()
{
    return Terminated(String);
}

bool QmfPduImage_2String::Decode()
{
    return Terminated(String1) && Terminated(String2);
}

void QmfPduImage_StringAndValue::Encode()
{
    Value = Swapped(Value);
}

bool QmfPduImage_StringAndValue::Decode()
{
    Encode();
    // Only the string can make this fail, as every Value is acceptable; Value has been swapped
    // even when the result is false.
    return Terminated(String);
}

void QmfPduImage_StringAnd2Value::Encode()
{
    Value1 = Swapped(Value1);
    Value2 = Swapped(Value2);
}

bool QmfPduImage_StringAnd2Value::Decode()
{
    Encode();
    return Terminated(String);
}

bool QmfPduImage_LongString::Decode()
{
    return Terminated(String);
}

bool QmfPduImage_2LongString::Decode()
{
    return Terminated(String1) && Terminated(String2);
}

void QmfPduImage_LongStringAndValue::Encode()
{
    Value = Swapped(Value);
}

bool QmfPduImage_LongStringAndValue::Decode()
{
    Encode();
    return Terminated(String);
}

void QmfPduImage_LongStringAnd2Value::Encode()
{
    Value1 = Swapped(Value1);
    Value2 = Swapped(Value2);
}

bool QmfPduImage_LongStringAnd2Value::Decode()
{
    Encode();
    return Terminated(String);
}
