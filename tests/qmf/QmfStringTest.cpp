// String helpers: bounded copies, ASCII case handling, indentation and the case-insensitive
// key ordering.
#include "Qmf/QmfString.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Checks the string helpers largely through tables of inputs and expected results, each walked by
// one loop. Buffers for the bounded copy are filled with a marker first, which shows where writing
// stopped as well as what was written. The key ordering is tried directly and then as the
// comparator of a std::map, where it decides which spellings count as the same key.
TEST(QmfString, StrNCpyTruncatesAndAlwaysTerminates)
{
    const std::string Long(70, 'x');
    struct Case
    {
        const char* SrcP;
        size_t DstSize;
        size_t Copied;
    };
    // DstSize includes the terminator, and the result counts the characters copied, not the source
    // length: "abcd" into 4 bytes gives "abc" and 3. A null source acts as an empty string.
    const Case Cases[] = {
        {Long.c_str(), 64, 63}, {"abc", 4, 3}, {"abcd", 4, 3}, {"", 8, 0},
        {nullptr, 8, 0},        {"abc", 1, 0},
    };
    for (const Case& C : Cases) {
        // The buffer is larger than the greatest DstSize, 64, so the byte just past the field can
        // be inspected.
        char Dst[80];
        std::memset(Dst, '#', sizeof Dst);
        EXPECT_EQ(QmfStrNCpy(Dst, C.SrcP, C.DstSize), C.Copied);
        EXPECT_EQ(Dst[C.Copied], '\0');
        EXPECT_EQ(std::string(Dst), std::string(C.SrcP ? C.SrcP : "", C.Copied));
        EXPECT_EQ(Dst[C.DstSize], '#') << "wrote past the field of " << C.DstSize;
    }
    // With size 0 there is no room even for a terminator, so nothing may be written.
    char Untouched = '#';
    EXPECT_EQ(QmfStrNCpy(&Untouched, "abc", 0), 0u);
    EXPECT_EQ(Untouched, '#');
}

TEST(QmfString, StrCpyAndCaseConversion)
{
    char Buf[16];
    EXPECT_EQ(QmfStrCpy(Buf, "Mixed Case-9"), 12u);
    EXPECT_STREQ(Buf, "Mixed Case-9");
    EXPECT_EQ(QmfToUpper(Buf), 12u);
    EXPECT_STREQ(Buf, "MIXED CASE-9");
    EXPECT_EQ(QmfToLower(Buf), 12u);
    EXPECT_STREQ(Buf, "mixed case-9");
    EXPECT_EQ(QmfToUpper(nullptr), 0u);
    EXPECT_EQ(QmfToLower(nullptr), 0u);

    char High[] = "\xE9t\xC9";
    QmfToUpper(High);
    EXPECT_STREQ(High, "\xE9T\xC9"); // only ASCII letters change
}

TEST(QmfString, StrICmpFoldsAsciiLettersOnly)
{
    struct Case
    {
        const char *A, *B;
        int Sign;
    };
    // "_" (0x5F) lies between "Z" (0x5A) and "a" (0x61). Sorting it before both "a" and "A"
    // requires folding to lower case. Bytes from 0x80 up compare as unsigned, hence 0xE9 after
    // "z".
    const Case Cases[] = {
        {"Alpha", "aLPHA", 0}, {"", "", 0},          {"abc", "abd", -1}, {"ABD", "abc", 1},
        {"ab", "abc", -1},     {"abc", "AB", 1},     {"_", "a", -1},     {"_", "A", -1},
        {"\xE9", "z", 1},      {"\xC9", "\xE9", -1},
    };
    for (const Case& C : Cases) {
        const int R = QmfStrICmp(C.A, C.B);
        // Only the sign of the result is relied on, so it is reduced to -1, 0 or 1.
        EXPECT_EQ((R > 0) - (R < 0), C.Sign) << C.A << " vs " << C.B;
    }
}

TEST(QmfString, ZeroTerminationAndNullTests)
{
    // This array has no terminator, so the search must stop at the given size.
    const char Field[4] = {'a', 'b', 'c', 'd'};
    EXPECT_FALSE(QmfHasZTerm(Field, 4));
    EXPECT_TRUE(QmfHasZTerm("abc", 4));
    EXPECT_FALSE(QmfHasZTerm("abc", 3));
    EXPECT_FALSE(QmfHasZTerm("", 0));
    EXPECT_TRUE(IsNull(nullptr));
    EXPECT_TRUE(IsNull(""));
    EXPECT_FALSE(IsNull(" "));
}

TEST(QmfString, IndentGivesClampedRunsOfBlanksFromOneString)
{
    struct Case
    {
        int Level;
        size_t Blanks;
    };
    for (const Case& C : {Case{0, 0}, Case{1, 1}, Case{7, 7}, Case{49, 49}, Case{50, 50},
                          Case{51, 50}, Case{70, 50}, Case{-3, 0}}) {
        EXPECT_EQ(std::string(QmfIndent(C.Level)), std::string(C.Blanks, ' ')) << C.Level;
    }
    // Deeper levels start earlier in the string: three characters after QmfIndent(3) lies the
    // terminator that QmfIndent(0) points to.
    EXPECT_EQ(QmfIndent(3) + 3, QmfIndent(0)); // one shared constant string
}

TEST(QmfString, ILessOrdersNullFirstAndIgnoresCase)
{
    const CQmfILess Less;
    struct Case
    {
        const char *A, *B;
        bool Expected;
    };
    // Null sorts before the empty string and is not equal to it. Equal keys give false both ways,
    // as a strict ordering must.
    const Case Cases[] = {
        {nullptr, nullptr, false}, {nullptr, "", true},   {nullptr, "a", true},
        {"", nullptr, false},      {"a", nullptr, false}, {"abc", "ABD", true},
        {"ABD", "abc", false},     {"Abc", "aBC", false}, {"", "a", true},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(Less(C.A, C.B), C.Expected)
            << (C.A ? C.A : "(null)") << " < " << (C.B ? C.B : "(null)");

    std::map<std::string, int, CQmfILess> Names;
    Names.emplace("Alarm", 1);
    EXPECT_FALSE(Names.emplace("ALARM", 2).second); // the first spelling stays
    Names.emplace("beta", 3);
    ASSERT_EQ(Names.size(), 2u);
    EXPECT_EQ(Names.begin()->first, "Alarm");
    EXPECT_EQ(Names.at("BETA"), 3);
}

} // namespace
