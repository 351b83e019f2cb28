// CQmfException: result code, borrowed reason text and an optional owned formatted text.
#include "Qmf/CQmfException.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Carries a result code with a reason that is either a borrowed pointer or a formatted text on the
// heap. Copies share the borrowed pointer but duplicate the heap text, so each object frees its
// own. Nothing here throws: when memory runs out the text is just absent.
constexpr size_t kFormattedSize = 256;

char* DuplicateText(const char* TextP) noexcept
{
    if (!TextP) return nullptr;
    char* CopyP = static_cast<char*>(std::malloc(kFormattedSize));
    if (CopyP) std::snprintf(CopyP, kFormattedSize, "%s", TextP);
    return CopyP;
}
} // namespace

// WhyP is not copied and must outlive the exception and its copies.
CQmfException::CQmfException(uint32_t Result, const char* WhyP) noexcept
    : m_Result(Result), m_WhyP(WhyP)
{
}

CQmfException::CQmfException(const CQmfException& Other) noexcept
    : std::exception(Other), m_Result(Other.m_Result), m_WhyP(Other.m_WhyP),
      m_TextP(DuplicateText(Other.m_TextP))
{
}

CQmfException& CQmfException::operator=(const CQmfException& Other) noexcept
{
    if (this != &Other) {
        // Duplicated before the old text is freed; a failed allocation leaves null, and the code
        // is still taken over.
        char* TextP = DuplicateText(Other.m_TextP);
        std::free(m_TextP);
        m_TextP = TextP;
        m_Result = Other.m_Result;
        m_WhyP = Other.m_WhyP;
    }
    return *this;
}

CQmfException::~CQmfException()
{
    std::free(m_TextP);
}

void CQmfException::Format(uint32_t Result, const char* FormatP, ...) noexcept
{
    std::free(m_TextP);
    m_Result = Result;
    m_TextP = static_cast<char*>(std::malloc(kFormattedSize));
    if (!m_TextP) return;
    va_list Args;
    va_start(Args, FormatP);
    // Longer results are cut to 255 characters and a NUL.
    std::vsnprintf(m_TextP, kFormattedSize, FormatP, Args);
    va_end(Args);
}

const char* CQmfException::what() const noexcept
{
    // A borrowed reason takes precedence over formatted text.
    if (m_WhyP) return m_WhyP;
    if (m_TextP) return m_TextP;
    return "Unknown";
}
