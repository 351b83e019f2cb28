// CSdiUpdate: one field value of a status page, with its page and field number. A string or
// byte array value is not held: the update points to it (inside the received data, or wherever
// its maker keeps it).
#pragma once

#include "Interface/SdiEnumTables.h"
#include "Qmf/QmfEnumTable.h"

#include <cstdint>

// Type codes of a field value. The wire's value kinds are the same numbers, with kind 0 an
// empty string (SdiType_String).
enum SdiType : uint32_t
{
    SdiType_Double = 1,
    SdiType_Unsigned = 2,
    SdiType_Signed = 3,
    SdiType_False = 4,
    SdiType_True = 5,
    SdiType_String = 6,
    SdiType_Bytes = 7,
};

#define QM_SDI_VALUE_KIND(Name) Name,
enum class SdiValueKind : uint8_t
{
    SDI_VALUE_KINDS(QM_SDI_VALUE_KIND)
};
#undef QM_SDI_VALUE_KIND

#define QM_SDI_VALUE_KIND_NAME(Name) {SdiValueKind::Name, #Name},
inline constexpr TQmfEnumName<SdiValueKind> SdiValueKindNames[] = {
    SDI_VALUE_KINDS(QM_SDI_VALUE_KIND_NAME)};
#undef QM_SDI_VALUE_KIND_NAME

class CSdiUpdate
{
public:
    static CSdiUpdate OfDouble(uint32_t PageNum, uint32_t FieldNum, double Value);
    static CSdiUpdate OfUnsigned(uint32_t PageNum, uint32_t FieldNum, uint32_t Value);
    static CSdiUpdate OfSigned(uint32_t PageNum, uint32_t FieldNum, int32_t Value);
    static CSdiUpdate OfBool(uint32_t PageNum, uint32_t FieldNum, bool Value);
    // TextP, zero-terminated, and DataP are not copied: they must outlive the update.
    static CSdiUpdate OfString(uint32_t PageNum, uint32_t FieldNum, const char* TextP);
    static CSdiUpdate OfBytes(uint32_t PageNum, uint32_t FieldNum, const uint8_t* DataP,
                              uint32_t Length);

    uint32_t PageNum() const { return m_PageNum; }
    uint32_t FieldNum() const { return m_FieldNum; }
    // An SdiType.
    uint32_t TypeCode() const { return m_Type; }
    // The length of a byte array; 0 for the other kinds.
    uint32_t Length() const { return m_Length; }
    SdiValueKind Type() const;

    // The value, when it is of the kind asked for (the bool form for false and true); false,
    // leaving the output as it was, otherwise.
    bool GetVal(double* ValueP) const;
    bool GetVal(uint32_t* ValueP) const;
    bool GetVal(int32_t* ValueP) const;
    bool GetVal(bool* ValueP) const;
    bool GetVal(const char** TextPP) const;
    bool GetVal(const uint8_t** DataPP, uint32_t* LengthP) const;

    // The bytes a string (with its zero) or byte array value points to, and their number; null
    // and 0 for the other kinds.
    const void* ValueP() const;
    uint32_t ValueSize() const;
    // The same update with its string or byte array value at ValueP instead, a copy of
    // ValueSize() bytes that the caller keeps.
    CSdiUpdate WithValueAt(const void* ValueP) const;

private:
    CSdiUpdate(uint32_t PageNum, uint32_t FieldNum, uint32_t Type, uint32_t Length = 0)
        : m_PageNum(PageNum), m_FieldNum(FieldNum), m_Type(Type), m_Length(Length)
    {
    }

    uint32_t m_PageNum;
    uint32_t m_FieldNum;
    uint32_t m_Type;
    uint32_t m_Length;
    union {
        double Double;
        uint32_t Unsigned;
        int32_t Signed;
        const void* P = nullptr;
    } m_Value;
};

static_assert(sizeof(CSdiUpdate) == 24);
