// CfgValueType: the public view of a configuration value's type.
#pragma once

#include <cstdint>

namespace Tavrin::QuillmorDotNet {

enum class CfgValueType : uint32_t
{
    NullValue = 0,  // no type, or a type not listed here
    Int64Value = 1, // unsigned and signed 32-bit values
    BoolValue = 2,
    DataValue = 3, // binary
    StringValue = 4,
    DoubleValue = 5,
};

} // namespace Tavrin::QuillmorDotNet
