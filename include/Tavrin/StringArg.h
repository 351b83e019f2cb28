// The string argument of the public classes: built from a C string, a std::string or nullptr.
#pragma once

#include <cstddef>
#include <string>

namespace Tavrin::QuillmorDotNet {

// Borrows the caller's text for the duration of one call; a null argument is checked by the
// receiving operation, which raises its documented argument-null error.
class StringArg
{
public:
    StringArg(std::nullptr_t) noexcept {}
    StringArg(const char* TextP) noexcept : m_TextP(TextP) {}
    StringArg(const std::string& Text) noexcept : m_TextP(Text.c_str()) {}

    bool IsNull() const noexcept { return m_TextP == nullptr; }
    // The text; null for a null argument.
    const char* c_str() const noexcept { return m_TextP; }

private:
    const char* m_TextP = nullptr;
};

} // namespace Tavrin::QuillmorDotNet
