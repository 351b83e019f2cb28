// CfgValue: typed reading and setting of a native configuration value.
#include "Tavrin/CfgValue.h"

#include "Qmf/CQmfCfgValue.h"
#include "Qmf/QmfAssert.h"
#include "Qmf/QmfResultCodes.h"
#include "Tavrin/GeneralException.h"
#include "Tavrin/PlatformExceptions.h"
#include "facade/CfgFacade.h"
#include "facade/FacadeText.h"

#include <cstring>
#include <new>

namespace Tavrin::QuillmorDotNet {

namespace {
// A getter's result: IncompatibleType as WrongValueTypeException with WhyP, any other failure as
// GeneralException.
void CheckGot(uint32_t Result, const char* WhyP)
{
    // Getters read their output variable only after this returns, so a failed read never hands out
    // the initial 0, false or null.
    if (Result == QmfSuccess) return;
    if (Result == QmfRc::IncompatibleType) throw WrongValueTypeException(Result, WhyP);
    throw GeneralException(Result);
}

// Takes the outcome of the comparison rather than the number, so the int64_t and double setters
// share one check and one message.
void RequireNonNegative(bool Negative)
{
    if (Negative) throw ArgumentOutOfRangeException("val", "val must be non-negative.");
}
} // namespace

CfgValue::CfgValue(CQmfCfgValue* ValueP) : m_Value(ValueP)
{
    // Callers must filter out null beforehand, as ValueOf() does for CfgNode.
    QMF_ASSERT(ValueP);
}

CfgValue::~CfgValue()
{
    Dispose();
}

void CfgValue::Dispose()
{
    m_Value.Dispose();
}

CQmfCfgValue& CfgValue::Live()
{
    return CfgLiveElement(m_Value, "CfgValue");
}

std::string CfgValue::Name()
{
    const char* NameP = Live().NameP();
    return NameP ? NameP : "";
}

int64_t CfgValue::Index()
{
    return Live().Ndx();
}

// Signed and unsigned 32-bit values both report Int64Value, because int64_t holds either range.
// Any type without a case of its own reports NullValue.
CfgValueType CfgValue::Type()
{
    switch (Live().ValueType()) {
    case QmfCfgU32:
    case QmfCfgI32:
        return CfgValueType::Int64Value;
    case QmfCfgBool:
        return CfgValueType::BoolValue;
    case QmfCfgBinary:
        return CfgValueType::DataValue;
    case QmfCfgString:
        return CfgValueType::StringValue;
    case QmfCfgDouble:
        return CfgValueType::DoubleValue;
    default:
        return CfgValueType::NullValue;
    }
}

int64_t CfgValue::Int()
{
    const CQmfCfgValue& Value = Live();
    // The pointer type selects the native getter, so signed values need their own branch: a stored
    // -5 comes back as -5, not 4294967291.
    if (Value.ValueType() == QmfCfgI32) {
        int32_t Signed = 0;
        CheckGot(Value.Get(&Signed), "Value type is not an int.");
        return Signed;
    }
    // Every other type lands here, and CheckGot() turns an incompatible one into
    // WrongValueTypeException. An unsigned 4000000000 stays positive because it is widened from
    // uint32_t.
    uint32_t Unsigned = 0;
    CheckGot(Value.Get(&Unsigned), "Value type is not an int.");
    return Unsigned;
}

void CfgValue::SetInt(int64_t val)
{
    CQmfCfgValue& Value = Live();
    RequireNonNegative(val < 0);
    // The cast selects the unsigned assignment, so the value is not handed over as a signed
    // number.
    Value = static_cast<uint32_t>(val);
}

double CfgValue::Double()
{
    double Val = 0;
    CheckGot(Live().Get(&Val), "Value type is not a double.");
    return Val;
}

void CfgValue::SetDouble(double val)
{
    CQmfCfgValue& Value = Live();
    RequireNonNegative(val < 0);
    Value = val;
}

bool CfgValue::Boolean()
{
    bool Val = false;
    CheckGot(Live().Get(&Val), "Value type is not a boolean.");
    return Val;
}

void CfgValue::SetBoolean(bool val)
{
    Live() = val;
}

std::string CfgValue::String()
{
    const CQmfCfgValue& Value = Live();
    try {
        // Binary data need not end in a zero byte, so the scan is bounded by DataLen(). Bytes 41
        // 42 00 43 give "AB"; without a zero, all bytes are taken.
        if (Value.ValueType() == QmfCfgBinary) {
            const auto* BytesP = reinterpret_cast<const char*>(Value.DataP());
            return std::string(BytesP, ::strnlen(BytesP, Value.DataLen()));
        }
        const char* TextP = nullptr;
        CheckGot(Value.Get(&TextP), "Value type is not a String.");
        // Copies the native text into the result inside the try block, so a failed allocation here
        // is converted as well.
        return TextP;
    } catch (const std::bad_alloc&) {
        throw OutOfMemoryException("Internal char buffer could not be allocated.");
    }
}

void CfgValue::SetString(StringArg text)
{
    CQmfCfgValue& Value = Live();
    Value = RequireText(text, "text");
}

std::vector<uint8_t> CfgValue::Data()
{
    const uint8_t* DataP = nullptr;
    const CQmfCfgValue& Value = Live();
    CheckGot(Value.Get(&DataP), "Value type is not a Byte array.");
    // DataP points at the native bytes; the vector gives the caller a copy of its own, DataLen()
    // bytes long.
    return std::vector<uint8_t>(DataP, DataP + Value.DataLen());
}

void CfgValue::SetData(const std::vector<uint8_t>* arrayVal)
{
    CQmfCfgValue& Value = Live();
    // Only a null pointer is refused; an empty vector is accepted and passed on with length 0.
    const auto& Array = RequireArg(arrayVal, "arrayVal");
    Value.Set(Array.data(), static_cast<uint32_t>(Array.size()));
}

} // namespace Tavrin::QuillmorDotNet
