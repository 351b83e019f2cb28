// NarrowCopy: an owned 8-bit, zero-terminated copy of a caller's text (a host name, a user id, a
// password) that is overwritten with zeros when it is freed.
#pragma once

#include <cstddef>
#include <memory>

namespace Tavrin::QuillmorDotNet {

class NarrowCopy
{
public:
    NarrowCopy() = default;
    // A null text gives an empty copy.
    explicit NarrowCopy(const char* TextP) { Assign(TextP); }
    ~NarrowCopy() { Clear(); }
    NarrowCopy(const NarrowCopy&) = delete;
    NarrowCopy& operator=(const NarrowCopy&) = delete;

    // Clears the old text first.
    void Assign(const char* TextP);
    // Overwrites the text with zeros and frees it; the copy is empty afterwards.
    void Clear() noexcept;

    // Never null.
    const char* c_str() const noexcept { return m_TextP ? m_TextP.get() : ""; }
    size_t size() const noexcept { return m_Len; }
    bool empty() const noexcept { return m_Len == 0; }

private:
    std::unique_ptr<char[]> m_TextP;
    size_t m_Len = 0;
};

} // namespace Tavrin::QuillmorDotNet
