// The generic PDU classes, one per body image, from which most interface PDUs derive. Each has
// a send constructor (PduID, DeadlineTs, fields...) and a receive constructor (PduID, Size);
// strings are copied with truncation to their field, the flag stored after them.
#pragma once

#include "Qmf/CQmfPdu.h"
#include "Qmf/QmfPduImages.h"

#include <cstdint>

// Gives typed access to fixed PDU bodies: one class per combination of numbers, strings and a
// flag, each over the image held as m_Image. A sender passes the fields to the longer constructor;
// a receiver passes just the ID and size, so the fields mean something only once the received body
// is in the image. The inline accessors return the fields as stored, without byte-order
// conversion, so the image must be in host order by then.
class CQmfPdu_1Value : public TQmfImagePdu<QmfPduImage_1Value>
{
public:
    // The unnamed last argument has no default, so a call with only three numbers matches neither
    // constructor.
    CQmfPdu_1Value(uint32_t PduID, uint32_t DeadlineTs, uint32_t Value, DummyArg);
    CQmfPdu_1Value(uint32_t PduID, uint32_t Size);
    uint32_t Value() const { return m_Image.Value; }
};

class CQmfPdu_2Value : public TQmfImagePdu<QmfPduImage_2Value>
{
public:
    // Two numbers alone select the receive constructor: (7, 8) means PDU 7 of size 8, not two
    // values. All four arguments here share one type, so the compiler does not catch swapped ones.
    CQmfPdu_2Value(uint32_t PduID, uint32_t DeadlineTs, uint32_t Value1, uint32_t Value2);
    CQmfPdu_2Value(uint32_t PduID, uint32_t Size);
    uint32_t Value1() const { return m_Image.Value1; }
    uint32_t Value2() const { return m_Image.Value2; }
};

class CQmfPdu_32And64 : public TQmfImagePdu<QmfPduImage_32And64>
{
public:
    // A wider number passed as Value32 is narrowed implicitly: 0x100000001 would become 1.
    CQmfPdu_32And64(uint32_t PduID, uint32_t DeadlineTs, uint32_t Value32, uint64_t Value64);
    CQmfPdu_32And64(uint32_t PduID, uint32_t Size);
    uint32_t Value32() const { return m_Image.Value32; }
    uint64_t Value64() const { return m_Image.Value64; }
};

class CQmfPdu_List : public TQmfImagePdu<QmfPduImage_List>
{
public:
    // Count entries from EntriesP; Count must not exceed QmfPduMaxListCount.
    CQmfPdu_List(uint32_t PduID, uint32_t DeadlineTs, uint32_t Count, const uint32_t* EntriesP);
    CQmfPdu_List(uint32_t PduID, uint32_t Size);
    // Read from the image, so on a received PDU it is the number in the body, not one worked out
    // from Size; 0 leaves no valid index for Entry.
    uint32_t Count() const { return m_Image.Count; }
    // i below Count().
    uint32_t Entry(uint32_t i) const;
};

class CQmfPdu_String : public TQmfImagePdu<QmfPduImage_String>
{
public:
    CQmfPdu_String(uint32_t PduID, uint32_t DeadlineTs, uint8_t Flag, const char* StringP);
    CQmfPdu_String(uint32_t PduID, uint32_t Size);
    // Points into the PDU's image, not at a copy, so copy the text if it is needed after the PDU
    // is gone.
    const char* StringP() const { return m_Image.String; }
    uint8_t Flag() const { return m_Image.Flag; }
};

class CQmfPdu_2String : public TQmfImagePdu<QmfPduImage_2String>
{
public:
    // Both strings have the same pointer type, so swapping them compiles and exchanges the two
    // fields.
    CQmfPdu_2String(uint32_t PduID, uint32_t DeadlineTs, uint8_t Flag, const char* String1P,
                    const char* String2P);
    CQmfPdu_2String(uint32_t PduID, uint32_t Size);
    const char* String1P() const { return m_Image.String1; }
    const char* String2P() const { return m_Image.String2; }
    uint8_t Flag() const { return m_Image.Flag; }
};

class CQmfPdu_StringAndValue : public TQmfImagePdu<QmfPduImage_StringAndValue>
{
public:
    // Flag comes before Value and is 8 bits wide: with the two swapped, a Value of 300 converts to
    // Flag 44.
    CQmfPdu_StringAndValue(uint32_t PduID, uint32_t DeadlineTs, uint8_t Flag, uint32_t Value,
                           const char* StringP);
    CQmfPdu_StringAndValue(uint32_t PduID, uint32_t Size);
    const char* StringP() const { return m_Image.String; }
    uint8_t Flag() const { return m_Image.Flag; }
    uint32_t Value() const { return m_Image.Value; }
};

class CQmfPdu_StringAnd2Value : public TQmfImagePdu<QmfPduImage_StringAnd2Value>
{
public:
    CQmfPdu_StringAnd2Value(uint32_t PduID, uint32_t DeadlineTs, uint8_t Flag, uint32_t Value1,
                            uint32_t Value2, const char* StringP);
    CQmfPdu_StringAnd2Value(uint32_t PduID, uint32_t Size);
    const char* StringP() const { return m_Image.String; }
    uint8_t Flag() const { return m_Image.Flag; }
    uint32_t Value1() const { return m_Image.Value1; }
    uint32_t Value2() const { return m_Image.Value2; }
};

// Has an image type of its own, so the two ends must agree on this class or CQmfPdu_String for a
// given PduID.
class CQmfPdu_LongString : public TQmfImagePdu<QmfPduImage_LongString>
{
public:
    CQmfPdu_LongString(uint32_t PduID, uint32_t DeadlineTs, uint8_t Flag, const char* StringP);
    CQmfPdu_LongString(uint32_t PduID, uint32_t Size);
    const char* StringP() const { return m_Image.String; }
    uint8_t Flag() const { return m_Image.Flag; }
};

class CQmfPdu_2LongString : public TQmfImagePdu<QmfPduImage_2LongString>
{
public:
    CQmfPdu_2LongString(uint32_t PduID, uint32_t DeadlineTs, uint8_t Flag, const char* String1P,
                        const char* String2P);
    CQmfPdu_2LongString(uint32_t PduID, uint32_t Size);
    const char* String1P() const { return m_Image.String1; }
    const char* String2P() const { return m_Image.String2; }
    uint8_t Flag() const { return m_Image.Flag; }
};

class CQmfPdu_LongStringAndValue : public TQmfImagePdu<QmfPduImage_LongStringAndValue>
{
public:
    CQmfPdu_LongStringAndValue(uint32_t PduID, uint32_t DeadlineTs, uint8_t Flag, uint32_t Value,
                               const char* StringP);
    CQmfPdu_LongStringAndValue(uint32_t PduID, uint32_t Size);
    const char* StringP() const { return m_Image.String; }
    uint8_t Flag() const { return m_Image.Flag; }
    uint32_t Value() const { return m_Image.Value; }
};

// Takes the same arguments and offers the same accessors as CQmfPdu_StringAnd2Value, so calling
// code differs only in the class name, while the body image differs.
class CQmfPdu_LongStringAnd2Value : public TQmfImagePdu<QmfPduImage_LongStringAnd2Value>
{
public:
    CQmfPdu_LongStringAnd2Value(uint32_t PduID, uint32_t DeadlineTs, uint8_t Flag, uint32_t Value1,
                                uint32_t Value2, const char* StringP);
    CQmfPdu_LongStringAnd2Value(uint32_t PduID, uint32_t Size);
    const char* StringP() const { return m_Image.String; }
    uint8_t Flag() const { return m_Image.Flag; }
    uint32_t Value1() const { return m_Image.Value1; }
    uint32_t Value2() const { return m_Image.Value2; }
};
