// CQmfCfgValue: a typed configuration value (unsigned, signed, boolean, double, string or
// binary); strings and binaries decoded from an image stay in the image.
#pragma once

#include "Qmf/CQmfCfgElement.h"
#include "Qmf/TQmfRef.h"

#include <cstdint>

class CQmfProcSeg;

enum QmfCfgValueType : uint32_t
{
    QmfCfgNone = 0,
    QmfCfgU32 = 1,
    QmfCfgI32 = 2,
    QmfCfgBool = 3,
    QmfCfgBinary = 6,
    QmfCfgString = 7,
    QmfCfgDouble = 8,
};

class CQmfCfgValue : public CQmfCfgElement
{
public:
    // Setters do nothing on an orphaned value; each drops the previous content. Strings and
    // binaries are copied into the file's pool (std::bad_alloc when it refuses).
    CQmfCfgValue& operator=(uint32_t Val);
    CQmfCfgValue& operator=(int32_t Val);
    CQmfCfgValue& operator=(bool Val);
    CQmfCfgValue& operator=(double Val);
    CQmfCfgValue& operator=(float Val) { return *this = static_cast<double>(Val); }
    // A null text stores the empty string.
    CQmfCfgValue& operator=(const char* TextP);
    void Set(const void* ValP, uint32_t ValCnt);
    // A string or binary that stays where it is, in an image held by SegP.
    void SetInImage(uint32_t Type, const TQmfRef<CQmfProcSeg>& SegP, const uint8_t* DataP,
                    uint32_t Len);

    // Getters return 0, OrphanValue on an orphaned value, or IncompatibleType. Unsigned targets
    // take U32 (truncated) and Bool (1 or 0).
    uint32_t Get(uint32_t* ValP) const;
    uint32_t Get(uint16_t* ValP) const;
    uint32_t GetU8(uint8_t* ValP) const;
    uint32_t Get(int32_t* ValP) const;
    uint32_t Get(bool* ValP) const;
    uint32_t Get(double* ValP) const;
    uint32_t Get(const char** TextPP) const;
    uint32_t Get(const uint8_t** DataPP) const;
    // Copies a binary, or a string with its NUL, into BufferP, which holds GetElemCount() bytes.
    uint32_t Get(char* BufferP) const;

    // 1 for scalars; the byte count of a binary; a string's length with its NUL; 0 otherwise.
    uint32_t GetElemCount() const;
    uint32_t ValueType() const { return m_ValueType; }

    // The bytes of a string (DataLen counts its NUL) or of a binary.
    const uint8_t* DataP() const { return m_DataP; }
    uint32_t DataLen() const { return m_DataLen; }
    uint32_t U32() const { return m_Val.U32; }
    int32_t I32() const { return m_Val.I32; }
    bool Bool() const { return m_Val.Bool; }
    double Double() const { return m_Val.Double; }

private:
    friend class CQmfCfgNode;
    CQmfCfgValue(CQmfCfgFile* FileP, const TQmfRef<CQmfCfgName>& NameP, uint32_t Ndx,
                 uint32_t LineNum);
    ~CQmfCfgValue() override;

    void Drop()
    {
        if (m_ValueType != QmfCfgNone || m_DataP || m_SegP) DropContent();
    }
    void DropContent();
    void SetOwned(uint32_t Type, const void* DataP, uint32_t Len, bool AddNul);
    uint32_t ReadUnsigned(uint32_t* ValP) const;

    uint32_t m_ValueType = QmfCfgNone;
    TQmfRef<CQmfProcSeg> m_SegP;
    uint8_t* m_DataP = nullptr;
    // For strings: the length with the NUL.
    uint32_t m_DataLen = 0;
    union Scalar {
        uint32_t U32;
        int32_t I32;
        bool Bool;
        double Double;
    } m_Val{};

    template <typename T> CQmfCfgValue& SetScalar(uint32_t Type, T Scalar::*FieldP, T Val);
};
