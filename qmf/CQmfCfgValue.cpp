// CQmfCfgValue: typed content, owned in the file's pool or left in a decoded image.
#include "Qmf/CQmfCfgValue.h"

#include "Qmf/CQmfCfgFile.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/CQmfProcBuf.h"
#include "Qmf/QmfResultCodes.h"

#include <cstring>
#include <new>

// Holds one typed content, either a scalar in m_Val or bytes at m_DataP. The bytes are a pool
// allocation of the value's own or lie in an image that m_SegP refers to. Setters drop the old
// content before storing the new and do nothing on an orphan. Getters test for an orphan, then for
// the type, and leave the caller's variable untouched when they return an error.
CQmfCfgValue::CQmfCfgValue(CQmfCfgFile* FileP, const TQmfRef<CQmfCfgName>& NameP, uint32_t Ndx,
                           uint32_t LineNum)
    : CQmfCfgElement(FileP, NameP, Ndx, LineNum)
{
}

CQmfCfgValue::~CQmfCfgValue()
{
    Drop();
}

void CQmfCfgValue::DropContent()
{
    // m_SegP decides who owns the bytes: if set, they belong to the image and only the reference
    // goes; if not, they came from the pool and are freed.
    if (m_SegP)
        m_SegP = nullptr;
    else
        CQmfPool::Free(m_DataP);
    m_DataP = nullptr;
    m_DataLen = 0;
    m_ValueType = QmfCfgNone;
    m_Val.Double = 0;
}

// Type and FieldP must belong together, because the getters choose the field to read by
// m_ValueType alone.
template <typename T> CQmfCfgValue& CQmfCfgValue::SetScalar(uint32_t Type, T Scalar::*FieldP, T Val)
{
    if (IsOrphan()) return *this;
    Drop();
    m_ValueType = Type;
    m_Val.*FieldP = Val;
    return *this;
}

CQmfCfgValue& CQmfCfgValue::operator=(uint32_t Val)
{
    return SetScalar(QmfCfgU32, &Scalar::U32, Val);
}

CQmfCfgValue& CQmfCfgValue::operator=(int32_t Val)
{
    return SetScalar(QmfCfgI32, &Scalar::I32, Val);
}

CQmfCfgValue& CQmfCfgValue::operator=(bool Val)
{
    return SetScalar(QmfCfgBool, &Scalar::Bool, Val);
}

CQmfCfgValue& CQmfCfgValue::operator=(double Val)
{
    return SetScalar(QmfCfgDouble, &Scalar::Double, Val);
}

CQmfCfgValue& CQmfCfgValue::operator=(const char* TextP)
{
    // Null is stored as an empty string, not as a missing value.
    if (!TextP) TextP = "";
    SetOwned(QmfCfgString, TextP, static_cast<uint32_t>(std::strlen(TextP)), true);
    return *this;
}

void CQmfCfgValue::Set(const void* ValP, uint32_t ValCnt)
{
    SetOwned(QmfCfgBinary, ValP, ValCnt, false);
}

// The copy is made before the old content goes, so the new content may come from the old.
void CQmfCfgValue::SetOwned(uint32_t Type, const void* DataP, uint32_t Len, bool AddNul)
{
    if (IsOrphan()) return;
    // The stored length of a string includes its NUL: "abc" gives Len 3 and Total 4, while three
    // binary bytes give 3.
    const uint32_t Total = Len + (AddNul ? 1 : 0);
    // At least one byte is requested, so empty binary data still has a non-null pointer.
    auto* CopyP = static_cast<uint8_t*>(FileP()->Pool()->Malloc(Total ? Total : 1));
    // Thrown before Drop, so the value keeps its old content.
    if (!CopyP) throw std::bad_alloc();
    if (Len) std::memcpy(CopyP, DataP, Len);
    if (AddNul) CopyP[Len] = 0;
    Drop();
    m_ValueType = Type;
    m_DataP = CopyP;
    m_DataLen = Total;
}

// Takes the bytes without copying them. SegP must not be null and must cover DataP, since without
// it DropContent would hand image memory to the pool.
void CQmfCfgValue::SetInImage(uint32_t Type, const TQmfRef<CQmfProcSeg>& SegP, const uint8_t* DataP,
                              uint32_t Len)
{
    if (IsOrphan()) return;
    Drop();
    m_ValueType = Type;
    m_SegP = SegP.Get();
    // The bytes are never written through m_DataP, so dropping const only lets both kinds of
    // content share the field.
    m_DataP = const_cast<uint8_t*>(DataP);
    m_DataLen = Len;
}

uint32_t CQmfCfgValue::ReadUnsigned(uint32_t* ValP) const
{
    if (IsOrphan()) return QmfRc::OrphanValue;
    // A bool also reads as 1 or 0, but an i32 is refused even when it is not negative.
    if (m_ValueType == QmfCfgU32)
        *ValP = m_Val.U32;
    else if (m_ValueType == QmfCfgBool)
        *ValP = m_Val.Bool ? 1 : 0;
    else
        return QmfRc::IncompatibleType;
    return QmfSuccess;
}

uint32_t CQmfCfgValue::Get(uint32_t* ValP) const
{
    return ReadUnsigned(ValP);
}

uint32_t CQmfCfgValue::Get(uint16_t* ValP) const
{
    // Read into a local first, so that *ValP changes only on success.
    uint32_t Val = 0;
    const uint32_t Rc = ReadUnsigned(&Val);
    if (Rc == QmfSuccess) *ValP = static_cast<uint16_t>(Val);
    return Rc;
}

uint32_t CQmfCfgValue::GetU8(uint8_t* ValP) const
{
    uint32_t Val = 0;
    const uint32_t Rc = ReadUnsigned(&Val);
    if (Rc == QmfSuccess) *ValP = static_cast<uint8_t>(Val);
    return Rc;
}

namespace {
// The type must match exactly, with no conversion. From is a reference and is read only after the
// match, so a scalar field not in use is never read.
template <typename T>
uint32_t ReadAs(bool Orphan, uint32_t Type, uint32_t Wanted, const T& From, T* ToP)
{
    if (Orphan) return QmfRc::OrphanValue;
    if (Type != Wanted) return QmfRc::IncompatibleType;
    *ToP = From;
    return QmfSuccess;
}
} // namespace

uint32_t CQmfCfgValue::Get(int32_t* ValP) const
{
    return ReadAs(IsOrphan(), m_ValueType, QmfCfgI32, m_Val.I32, ValP);
}

uint32_t CQmfCfgValue::Get(bool* ValP) const
{
    return ReadAs(IsOrphan(), m_ValueType, QmfCfgBool, m_Val.Bool, ValP);
}

uint32_t CQmfCfgValue::Get(double* ValP) const
{
    return ReadAs(IsOrphan(), m_ValueType, QmfCfgDouble, m_Val.Double, ValP);
}

// The pointer leads to the value's own bytes and holds only until the content is next replaced or
// dropped.
uint32_t CQmfCfgValue::Get(const char** TextPP) const
{
    const auto* TextP = reinterpret_cast<const char*>(m_DataP);
    return ReadAs(IsOrphan(), m_ValueType, QmfCfgString, TextP, TextPP);
}

uint32_t CQmfCfgValue::Get(const uint8_t** DataPP) const
{
    const uint8_t* DataP = m_DataP;
    return ReadAs(IsOrphan(), m_ValueType, QmfCfgBinary, DataP, DataPP);
}

uint32_t CQmfCfgValue::Get(char* BufferP) const
{
    if (IsOrphan()) return QmfRc::OrphanValue;
    if (m_ValueType != QmfCfgBinary && m_ValueType != QmfCfgString) return QmfRc::IncompatibleType;
    // BufferP needs room for GetElemCount() bytes, which for a string includes the NUL.
    if (m_DataLen) std::memcpy(BufferP, m_DataP, m_DataLen);
    return QmfSuccess;
}

uint32_t CQmfCfgValue::GetElemCount() const
{
    // There is no result code here, so an orphan looks the same as a value without content.
    if (IsOrphan()) return 0;
    switch (m_ValueType) {
    case QmfCfgU32:
    case QmfCfgI32:
    case QmfCfgBool:
    case QmfCfgDouble:
        return 1;
    case QmfCfgBinary:
    case QmfCfgString:
        return m_DataLen;
    default:
        return 0;
    }
}
