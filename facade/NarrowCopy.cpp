// Owned 8-bit copies that are wiped when freed.
#include "Tavrin/NarrowCopy.h"

#include <cstring>
#include <string.h>

namespace Tavrin::QuillmorDotNet {

void NarrowCopy::Assign(const char* TextP)
{
    Clear();
    if (!TextP) return;
    const size_t Len = std::strlen(TextP);
    m_TextP.reset(new char[Len + 1]);
    std::memcpy(m_TextP.get(), TextP, Len + 1);
    m_Len = Len;
}

void NarrowCopy::Clear() noexcept
{
    if (m_TextP) explicit_bzero(m_TextP.get(), m_Len + 1);
    m_TextP.reset();
    m_Len = 0;
}

} // namespace Tavrin::QuillmorDotNet
