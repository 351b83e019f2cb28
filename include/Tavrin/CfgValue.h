// CfgValue: the public class of a configuration value, read and set as integer, double,
// boolean, string or bytes.
#pragma once

#include "Tavrin/CfgValueType.h"
#include "Tavrin/DisposableRef.h"
#include "Tavrin/StringArg.h"

#include <cstdint>
#include <string>
#include <vector>

class CQmfCfgValue;

namespace Tavrin::QuillmorDotNet {

// A getter on a value of another type raises WrongValueTypeException (code IncompatibleType).
// A wrapper whose value has been orphaned disposes itself on its next use, which raises
// ObjectDisposedException, as does every use after Dispose().
class CfgValue
{
public:
    // Wraps a native value (used by the library), holding one element reference.
    explicit CfgValue(CQmfCfgValue* ValueP);
    ~CfgValue();
    CfgValue(const CfgValue&) = delete;
    CfgValue& operator=(const CfgValue&) = delete;

    std::string Name();
    int64_t Index();
    CfgValueType Type();

    // Unsigned values as 0 to 4294967295, signed ones sign-extended, booleans as 1 or 0. Set
    // refuses a negative number and stores the low 32 bits as an unsigned value.
    int64_t Int();
    void SetInt(int64_t val);
    // Set refuses a number below zero.
    double Double();
    void SetDouble(double val);
    bool Boolean();
    void SetBoolean(bool val);
    // A binary value reads as its bytes up to the first NUL.
    std::string String();
    void SetString(StringArg text);
    // A copy of a binary value's bytes.
    std::vector<uint8_t> Data();
    void SetData(const std::vector<uint8_t>* arrayVal);
    void Dispose();

private:
    CQmfCfgValue& Live();

    DisposableRef<CQmfCfgValue> m_Value;
};

} // namespace Tavrin::QuillmorDotNet
