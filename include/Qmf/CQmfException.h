// The framework's exception, thrown only by configuration and file code.
#pragma once

#include <cstdint>
#include <exception>

class CQmfException : public std::exception
{
public:
    // WhyP is not copied: it must be a literal or otherwise outlive the exception.
    CQmfException(uint32_t Result, const char* WhyP) noexcept;
    CQmfException(const CQmfException& Other) noexcept;
    CQmfException& operator=(const CQmfException& Other) noexcept;
    ~CQmfException() override;

    // Replaces any formatted text with a new one of at most 256 bytes (truncated).
    void Format(uint32_t Result, const char* FormatP, ...) noexcept
        __attribute__((format(printf, 3, 4)));

    uint32_t Result() const noexcept { return m_Result; }
    const char* what() const noexcept override;

private:
    uint32_t m_Result;
    const char* m_WhyP;
    char* m_TextP = nullptr;
};
