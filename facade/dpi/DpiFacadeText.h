// Texts of the provisioning facade (not installed).
#pragma once

#include <cstdint>
#include <string>

namespace Tavrin::QuillmorDotNet {

// The number with thousands separators: "4,294,967,295".
std::string DpiGrouped(int64_t Value);

} // namespace Tavrin::QuillmorDotNet
