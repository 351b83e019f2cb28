// Fixed-field string copies, ASCII case handling and the case-insensitive key ordering.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

// Copies at most DstSize - 1 characters and always terminates; a null source gives an empty
// string and DstSize 0 writes nothing. Returns the number of characters copied.
inline size_t QmfStrNCpy(char* DstP, const char* SrcP, size_t DstSize)
{
    if (DstSize == 0) return 0;
    const size_t Len = SrcP ? ::strnlen(SrcP, DstSize - 1) : 0;
    std::memcpy(DstP, SrcP ? SrcP : "", Len);
    DstP[Len] = '\0';
    return Len;
}

// Unbounded copy; a null source gives an empty string. Returns the number of characters copied.
inline size_t QmfStrCpy(char* DstP, const char* SrcP)
{
    const size_t Len = SrcP ? std::strlen(SrcP) : 0;
    std::memcpy(DstP, SrcP ? SrcP : "", Len + 1);
    return Len;
}

constexpr char QmfAsciiLower(char C)
{
    return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C;
}

constexpr char QmfAsciiUpper(char C)
{
    return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C;
}

// Case-insensitive comparison with ASCII letters folded to lower case; other bytes compare as
// unsigned values. Negative, zero or positive like strcmp. Both strings must be non-null.
inline int QmfStrICmp(const char* s1P, const char* s2P)
{
    for (;; ++s1P, ++s2P) {
        const unsigned char C1 = static_cast<unsigned char>(QmfAsciiLower(*s1P));
        const unsigned char C2 = static_cast<unsigned char>(QmfAsciiLower(*s2P));
        if (C1 != C2 || C1 == 0) return int{C1} - int{C2};
    }
}

template <char (*Convert)(char)> inline size_t QmfConvertChars(char* StringP)
{
    if (!StringP) return 0;
    size_t Len = 0;
    for (; StringP[Len]; ++Len)
        StringP[Len] = Convert(StringP[Len]);
    return Len;
}

// In-place ASCII conversions; return the length of the string (0 for a null pointer).
inline size_t QmfToUpper(char* StringP)
{
    return QmfConvertChars<QmfAsciiUpper>(StringP);
}
inline size_t QmfToLower(char* StringP)
{
    return QmfConvertChars<QmfAsciiLower>(StringP);
}

// True if a NUL occurs within the first Len bytes: the acceptance test for received string
// fields.
inline bool QmfHasZTerm(const char* StringP, size_t Len)
{
    return std::memchr(StringP, '\0', Len) != nullptr;
}

inline bool IsNull(const char* s)
{
    return s == nullptr || *s == '\0';
}

constexpr int QmfMaxIndent = 50;

// Level blanks (0 to 50; other levels are clamped) for indenting nested dumps. The result
// points into one constant string.
inline const char* QmfIndent(int Level)
{
    static constexpr char Blanks[QmfMaxIndent + 1] =
        "                                                  ";
    static_assert(sizeof Blanks == QmfMaxIndent + 1 && Blanks[QmfMaxIndent - 1] == ' ');
    if (Level < 0) Level = 0;
    if (Level > QmfMaxIndent) Level = QmfMaxIndent;
    return Blanks + (QmfMaxIndent - Level);
}

// Case-insensitive "less" for maps keyed by character strings. A null key sorts before every
// non-null key and two null keys are equal.
struct CQmfILess
{
    bool operator()(const char* s1P, const char* s2P) const
    {
        if (!s1P || !s2P) return !s1P && s2P;
        return QmfStrICmp(s1P, s2P) < 0;
    }
    bool operator()(const std::string& s1, const std::string& s2) const
    {
        return QmfStrICmp(s1.c_str(), s2.c_str()) < 0;
    }
};
