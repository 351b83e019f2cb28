// The reader of the configuration text form: tokens, names, numbers, booleans, doubles, quoted
// texts and binary values over a text held in memory, with the line counter used in errors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

// Longest name, token, double or quoted text (in bytes) that the reader accepts.
constexpr uint32_t QmfCfgMaxWord = 32750;
// Longest binary value (in bytes): as much as the export writes.
constexpr uint32_t QmfCfgMaxBinary = 32768;

// Every reader throws CQmfParseException with the current line on malformed text; none reads
// outside the text. Views returned point into the text or into the reader's word buffer and stay
// valid until the next read.
class CParser
{
public:
    CParser(const char* TextP, size_t Len);
    CParser(const CParser&) = delete;
    CParser& operator=(const CParser&) = delete;

    // After white space and comments: a run of letters and digits, or one other character; an
    // empty view at the end of the text.
    std::string_view GetToken();
    // A run of letters, digits, '_' and '-', possibly empty. With NdxP, a following "[number]" is
    // read into *NdxP (0 without brackets).
    std::string_view GetName(uint32_t* NdxP);
    // The number and closing bracket of an index whose opening bracket has been read.
    uint32_t GetIndex();
    // A decimal number, or a hexadecimal one when an x comes before any non-zero digit; both
    // wrap at 32 bits.
    uint32_t GetIntVal();
    // An optional minus sign and decimal digits, wrapping at 32 bits.
    int32_t GetSignedVal();
    bool GetBoolVal();
    double GetDouble();
    // A text in single or double quotes with its backslash escapes resolved.
    std::string_view GetQuotedText();
    // Hexadecimal digit pairs up to (not including) the next semicolon; an odd last digit is
    // dropped.
    std::string_view GetBinary();

    // Skips everything up to and including the next semicolon.
    void SkipSemi();
    void SkipSpace();
    void SkipToEndOfLine();
    // The first character after white space and comments, not consumed; -1 at the end.
    int GetFirstPastSpace();
    uint32_t LineNum() const { return m_Line; }
    bool AtEnd() const { return m_CurP == m_EndP; }

    [[noreturn]] void Fail(uint32_t Result, const char* WhyP) const;

private:
    uint32_t GetDecVal(std::string_view Digits) const;
    uint32_t GetHexVal(std::string_view Digits) const;
    std::string_view TakeRun(uint8_t Class);
    void CountLines(const char* FromP, const char* ToP);

    const char* m_CurP;
    const char* m_EndP;
    uint32_t m_Line = 0;
    std::unique_ptr<char[]> m_WordP;
};

// True when Word equals Keyword (lower case) without regard to ASCII case.
bool QmfCfgIsKeyword(std::string_view Word, std::string_view Keyword);
