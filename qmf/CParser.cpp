// CParser: the lexical rules of the configuration text form, table-driven over memory.
#include "Qmf/CParser.h"

#include "Qmf/CQmfParseException.h"
#include "Qmf/QmfResultCodes.h"
#include "Qmf/QmfString.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {
// Bits of a character's class, which may overlap so that one lookup answers several questions: 'e'
// carries all but kSpace, or 2 + 4 + 8 + 16 + 32 = 62.
enum : uint8_t
{
    kSpace = 1,
    kAlnum = 2,
    kName = 4,
    kHex = 8,
    kDouble = 16,
    kLetter = 32,
};

struct CharTable
{
    uint8_t Class[256] = {};
    // Zero both for '0' and for a character that is no hex digit, so kHex has to be tested before
    // a value from here is used.
    uint8_t Nibble[256] = {};

    constexpr CharTable()
    {
        for (int c = 0; c < 256; ++c) {
            const bool Digit = c >= '0' && c <= '9';
            const bool Letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            uint8_t K = 0;
            if (c == ' ' || (c >= '\t' && c <= '\r')) K |= kSpace;
            if (Digit || Letter) K |= kAlnum | kName;
            if (Letter) K |= kLetter;
            if (c == '_' || c == '-') K |= kName;
            if (Digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) K |= kHex;
            if (Digit || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E' || c == 'g' ||
                c == 'G')
                K |= kDouble;
            Class[c] = K;
            const char Lower = QmfAsciiLower(static_cast<char>(c));
            // Folding the case first lets one range cover both cases: 'B' becomes 'b' and gives 1
            // + 10 = 11.
            Nibble[c] = static_cast<uint8_t>(Digit                            ? c - '0'
                                             : (Lower >= 'a' && Lower <= 'f') ? Lower - 'a' + 10
                                                                              : 0);
        }
    }
};
constexpr CharTable kChars;

inline uint8_t ClassOf(char c)
{
    // A plain char may be signed, and a byte from 0x80 up would then index before the table
    // without this cast.
    return kChars.Class[static_cast<unsigned char>(c)];
}

locale_t CLocale()
{
    static const locale_t Locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return Locale;
}
} // namespace

// Only Word is folded, so Keyword has to be given in lower case: "TRUE" matches "true", but
// nothing matches "True".
bool QmfCfgIsKeyword(std::string_view Word, std::string_view Keyword)
{
    if (Word.size() != Keyword.size()) return false;
    for (size_t i = 0; i < Word.size(); ++i)
        if (QmfAsciiLower(Word[i]) != Keyword[i]) return false;
    return true;
}

// The text is not copied: it must outlive the parser and the views that point into it. The word
// buffer serves the calls that have to build or terminate their result.
CParser::CParser(const char* TextP, size_t Len)
    : m_CurP(TextP), m_EndP(TextP + Len), m_WordP(new char[QmfCfgMaxBinary + 1])
{
}

// Leaves by exception in every case, which is why callers need no return value after it; the line
// reported is the one reached so far.
void CParser::Fail(uint32_t Result, const char* WhyP) const
{
    throw CQmfParseException(Result, WhyP, m_Line);
}

void CParser::CountLines(const char* FromP, const char* ToP)
{
    while ((FromP = static_cast<const char*>(std::memchr(FromP, '\n', ToP - FromP)))) {
        ++m_Line;
        ++FromP;
    }
}

// Consumes the line feed too and counts it here, since SkipSpace will not see it. A comment on an
// unterminated last line ends at the end of the text.
void CParser::SkipToEndOfLine()
{
    const void* LfP = std::memchr(m_CurP, '\n', m_EndP - m_CurP);
    if (!LfP) {
        m_CurP = m_EndP;
        return;
    }
    m_CurP = static_cast<const char*>(LfP) + 1;
    ++m_Line;
}

void CParser::SkipSpace()
{
    while (m_CurP != m_EndP) {
        const char c = *m_CurP;
        if (ClassOf(c) & kSpace) {
            if (c == '\n') ++m_Line;
            ++m_CurP;
        } else if (c == '#') {
            SkipToEndOfLine();
        } else {
            return;
        }
    }
}

// Peeks without consuming. The unsigned cast keeps a byte 0xFF (255) apart from the -1 that stands
// for the end.
int CParser::GetFirstPastSpace()
{
    SkipSpace();
    return m_CurP == m_EndP ? -1 : static_cast<unsigned char>(*m_CurP);
}

void CParser::SkipSemi()
{
    const char* SemiP = static_cast<const char*>(std::memchr(m_CurP, ';', m_EndP - m_CurP));
    const char* StopP = SemiP ? SemiP + 1 : m_EndP;
    CountLines(m_CurP, StopP);
    m_CurP = StopP;
}

// Returns a view into the source text, empty if the first character is not of the class. A run of
// exactly QmfCfgMaxWord characters still passes.
std::string_view CParser::TakeRun(uint8_t Class)
{
    const char* StartP = m_CurP;
    while (m_CurP != m_EndP && (ClassOf(*m_CurP) & Class))
        ++m_CurP;
    if (static_cast<size_t>(m_CurP - StartP) > QmfCfgMaxWord)
        Fail(QmfRc::WordTooLong, "Word too long");
    return std::string_view(StartP, m_CurP - StartP);
}

// Takes an alphanumeric run or else one single character, so "a_b" comes as three tokens where
// GetName takes it whole. At the end of the text the token is empty.
std::string_view CParser::GetToken()
{
    SkipSpace();
    if (m_CurP == m_EndP) return std::string_view(m_EndP, 0);
    if (ClassOf(*m_CurP) & kAlnum) return TakeRun(kAlnum);
    return std::string_view(m_CurP++, 1);
}

std::string_view CParser::GetName(uint32_t* NdxP)
{
    SkipSpace();
    const std::string_view Name = TakeRun(kName);
    // A caller that passes no NdxP finds a following '[' still unread. With it, "port[2]" gives 2
    // and a bare "port" gives 0.
    if (NdxP) {
        *NdxP = 0;
        if (GetFirstPastSpace() == '[') {
            ++m_CurP;
            *NdxP = GetIndex();
        }
    }
    return Name;
}

// Expects the opening bracket to be consumed already, and consumes the closing one itself.
uint32_t CParser::GetIndex()
{
    const uint32_t Ndx = GetIntVal();
    if (GetFirstPastSpace() != ']') Fail(QmfRc::InvalidHexChar, "Invalid index in file");
    ++m_CurP;
    return Ndx;
}

uint32_t CParser::GetDecVal(std::string_view Digits) const
{
    if (Digits.empty()) Fail(QmfRc::InvalidHexChar, "Invalid decimal number");
    uint32_t Val = 0;
    for (const char c : Digits) {
        if (c < '0' || c > '9') Fail(QmfRc::InvalidHexChar, "Invalid decimal number");
        Val = Val * 10 + static_cast<uint32_t>(c - '0');
    }
    return Val;
}

uint32_t CParser::GetHexVal(std::string_view Digits) const
{
    if (Digits.empty()) Fail(QmfRc::InvalidHexChar, "Invalid hexadecimal value");
    uint32_t Val = 0;
    for (const char c : Digits) {
        if (!(ClassOf(c) & kHex)) Fail(QmfRc::InvalidHexChar, "Invalid hexadecimal value");
        Val = (Val << 4) | kChars.Nibble[static_cast<unsigned char>(c)];
    }
    return Val;
}

// Zeros before the 'x' are skipped, so "0x1F", "00x1F" and "x1F" all give 31. Without an 'x' the
// word is decimal whatever its leading zeros: "010" is 10, not octal 8.
uint32_t CParser::GetIntVal()
{
    const std::string_view Word = GetToken();
    size_t i = 0;
    while (i < Word.size() && Word[i] == '0')
        ++i;
    if (i < Word.size() && (Word[i] == 'x' || Word[i] == 'X')) return GetHexVal(Word.substr(i + 1));
    return GetDecVal(Word);
}

int32_t CParser::GetSignedVal()
{
    bool Negative = false;
    if (GetFirstPastSpace() == '-') {
        Negative = true;
        ++m_CurP;
    }
    // No space is skipped after the sign, so "- 5" yields an empty run and fails as an invalid
    // number.
    const uint32_t Magnitude = GetDecVal(TakeRun(kAlnum));
    // Negating as unsigned avoids signed overflow for the lowest value: a magnitude of 2147483648
    // becomes -2147483648.
    return static_cast<int32_t>(Negative ? 0u - Magnitude : Magnitude);
}

bool CParser::GetBoolVal()
{
    SkipSpace();
    const std::string_view Word = TakeRun(kLetter);
    if (QmfCfgIsKeyword(Word, "true")) return true;
    if (QmfCfgIsKeyword(Word, "false")) return false;
    Fail(QmfRc::InvalidBool, "Invalid boolean value");
}

// Converted like the standard text-to-double conversion in the C locale, whatever the
// program's locale: the longest valid prefix of the run counts, and no valid prefix gives 0.
double CParser::GetDouble()
{
    SkipSpace();
    const std::string_view Run = TakeRun(kDouble);
    // The conversion needs a terminated string, which the source text does not promise, so the run
    // is copied first.
    std::memcpy(m_WordP.get(), Run.data(), Run.size());
    m_WordP[Run.size()] = '\0';
    return strtod_l(m_WordP.get(), nullptr, CLocale());
}

// The result lies in the word buffer and lasts until the next quoted text, binary or double is
// read. A backslash before r, n or t makes the control character; before another character it just
// drops out, which lets the quote and the backslash themselves be written.
std::string_view CParser::GetQuotedText()
{
    const int Quote = GetFirstPastSpace();
    if (Quote != '"' && Quote != '\'') Fail(QmfRc::ParseError, "Expected leading quote");
    ++m_CurP;
    char* const WordP = m_WordP.get();
    uint32_t Len = 0;
    for (;;) {
        if (m_CurP == m_EndP) Fail(QmfRc::UnexpectedEof, "No matching quote");
        char c = *m_CurP++;
        if (c == Quote) break;
        if (c == '\\') {
            if (m_CurP == m_EndP) Fail(QmfRc::UnexpectedEof, "No matching quote");
            c = *m_CurP++;
            // An escaped line break stays in the text and must be counted here, as the branch
            // below sees only unescaped ones.
            if (c == '\n') ++m_Line;
            c = c == 'r' ? '\r' : c == 'n' ? '\n' : c == 't' ? '\t' : c;
        } else if (c == '\n') {
            ++m_Line;
        }
        // Tested before the store, so a text of exactly QmfCfgMaxWord bytes is accepted and its
        // terminator goes behind it.
        if (Len == QmfCfgMaxWord) Fail(QmfRc::WordTooLong, "Word too long");
        WordP[Len++] = c;
    }
    WordP[Len] = '\0';
    return std::string_view(WordP, Len);
}

std::string_view CParser::GetBinary()
{
    char* const WordP = m_WordP.get();
    uint32_t Len = 0;
    // The first digit of a pair waits here, with -1 for none, because 0 is a valid digit. In "4 A"
    // the 4 waits across the space and the pair gives 0x4A.
    int High = -1;
    for (;;) {
        if (m_CurP == m_EndP) Fail(QmfRc::UnexpectedEof, "Unexpected EOF");
        const char c = *m_CurP;
        const uint8_t K = ClassOf(c);
        // The semicolon ends the data but is left unread for the caller.
        if (c == ';') break;
        ++m_CurP;
        if (K & kSpace) {
            if (c == '\n') ++m_Line;
        } else if (K & kHex) {
            const int Nibble = kChars.Nibble[static_cast<unsigned char>(c)];
            if (High < 0) {
                High = Nibble;
            } else {
                if (Len == QmfCfgMaxBinary) Fail(QmfRc::WordTooLong, "Word too long");
                WordP[Len++] = static_cast<char>((High << 4) | Nibble);
                High = -1;
            }
        } else {
            Fail(QmfRc::ParseError, "Parse error");
        }
    }
    return std::string_view(WordP, Len);
}
