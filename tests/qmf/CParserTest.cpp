// Lexical rules of the configuration text form: each reader on good and malformed text.
#include "Qmf/CParser.h"
#include "Qmf/QmfResultCodes.h"
#include "support/CfgTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// One malformed text, the single reader call that must fail on it, and the error expected back.
// The call is kept as a function so that the table can mix readers.
struct ErrorCase
{
    const char* Text;
    std::function<void(CParser&)> Read;
    uint32_t Code;
    const char* Message;
    // Counted from zero, so text that fails before the first line feed expects 0.
    uint32_t Line;
};

TEST(CParser, TokensSkipSpaceAndCommentsAndCountLines)
{
    const std::string Text = "  abc9 # comment ; }\r\n\t{x_y\n#only\r\n\n;";
    CParser P(Text.data(), Text.size());
    EXPECT_EQ(P.GetToken(), "abc9");
    EXPECT_EQ(P.GetToken(), "{");
    EXPECT_EQ(P.LineNum(), 1u);
    // Letters and digits join into one token, as in abc9, but an underscore stands alone, so x_y
    // takes three calls. GetName, by contrast, takes underscores and hyphens as part of a name.
    EXPECT_EQ(P.GetToken(), "x");
    EXPECT_EQ(P.GetToken(), "_");
    EXPECT_EQ(P.GetToken(), "y");
    EXPECT_EQ(P.GetToken(), ";");
    EXPECT_EQ(P.LineNum(), 4u);
    // Running out of text is not an error for GetToken: it gives an empty token.
    EXPECT_TRUE(P.GetToken().empty());
    EXPECT_TRUE(P.AtEnd());
}

TEST(CParser, NamesWithAndWithoutIndex)
{
    const std::string Text = "Alpha-1_b[12] beta [ 0x1F ] gamma=";
    CParser P(Text.data(), Text.size());
    // Starts at a value no name in the text carries, so the 0 read after gamma proves that GetName
    // writes the index even when there are no brackets.
    uint32_t Ndx = 99;
    EXPECT_EQ(P.GetName(&Ndx), "Alpha-1_b");
    EXPECT_EQ(Ndx, 12u);
    EXPECT_EQ(P.GetName(&Ndx), "beta");
    // Spaces are allowed inside the brackets and the index may be hexadecimal: 0x1F is 16 + 15 =
    // 31.
    EXPECT_EQ(Ndx, 31u);
    EXPECT_EQ(P.GetName(&Ndx), "gamma");
    EXPECT_EQ(Ndx, 0u);
    // GetName stops at the equals sign and leaves it for the next reader.
    EXPECT_EQ(P.GetToken(), "=");
}

TEST(CParser, Numbers)
{
    struct Case
    {
        const char* Text;
        uint32_t Val;
    };
    // An x, with or without zeros before it, switches to hexadecimal. Values too large for 32 bits
    // are not refused but keep their low 32 bits: 4294967296 is 2^32 and gives 0, and nine F
    // digits give 0xFFFFFFFF.
    for (const Case& C : {Case{"16", 16}, Case{"0x10", 16}, Case{"x1F", 31}, Case{"0X1f", 31},
                          Case{"000x10", 16}, Case{"4294967295", 0xFFFFFFFF}, Case{"4294967296", 0},
                          Case{"0xFFFFFFFFF", 0xFFFFFFFF}, Case{"007", 7}}) {
        CParser P(C.Text, std::strlen(C.Text));
        EXPECT_EQ(P.GetIntVal(), C.Val) << C.Text;
    }
    struct SignedCase
    {
        const char* Text;
        int32_t Val;
    };
    // The magnitude of -2147483648 is one more than INT32_MAX, so it has to be read as unsigned
    // before the sign is applied. 4294967295 has all 32 bits set and therefore comes back as -1.
    for (const SignedCase& C :
         {SignedCase{"-5", -5}, SignedCase{" 42", 42}, SignedCase{"-2147483648", INT32_MIN},
          SignedCase{"4294967295", -1}}) {
        CParser P(C.Text, std::strlen(C.Text));
        EXPECT_EQ(P.GetSignedVal(), C.Val) << C.Text;
    }
}

TEST(CParser, BooleansDoublesQuotesAndBinaries)
{
    // One parser reads the whole text, so each reader must stop exactly behind its own value or
    // the next expectation fails.
    const std::string Text = " TRUE False 1.5e3x -0.25 +2 .5 'it''s' \"a\\\\b\\\"c\\n\\q\"\n"
                             "0a Ff\n 1;";
    CParser P(Text.data(), Text.size());
    EXPECT_TRUE(P.GetBoolVal());
    EXPECT_FALSE(P.GetBoolVal());
    EXPECT_DOUBLE_EQ(P.GetDouble(), 1500.0);
    // The number ends at the first character that cannot continue it: 1.5e3 gives 1500 and the x
    // is left over.
    EXPECT_EQ(P.GetToken(), "x");
    EXPECT_DOUBLE_EQ(P.GetDouble(), -0.25);
    EXPECT_DOUBLE_EQ(P.GetDouble(), 2.0);
    EXPECT_DOUBLE_EQ(P.GetDouble(), 0.5);
    // A doubled quote is not an escape. It closes one text and opens the next, so 'it''s' takes
    // two reads.
    EXPECT_EQ(P.GetQuotedText(), "it");
    EXPECT_EQ(P.GetQuotedText(), "s");
    // A backslash keeps the next character as it is, except that \n becomes a line feed; the
    // unknown \q yields just q.
    EXPECT_EQ(P.GetQuotedText(), "a\\b\"c\nq");
    // Digits pair up across spaces and line ends in either case. The single 1 before the semicolon
    // has no partner and adds no byte.
    EXPECT_EQ(P.GetBinary(), std::string("\x0a\xff", 2));
    EXPECT_EQ(P.LineNum(), 2u);
    P.SkipSemi();
    EXPECT_TRUE(P.AtEnd());
}

TEST(CParser, QuotedTextKeepsLineEndsAndCountsThem)
{
    const std::string Text = "'one\ntwo\r\nthree' x";
    CParser P(Text.data(), Text.size());
    // Line ends inside quotes are kept byte for byte, while the counter still takes "\r\n" as one
    // line.
    EXPECT_EQ(P.GetQuotedText(), "one\ntwo\r\nthree");
    EXPECT_EQ(P.LineNum(), 2u);
}

TEST(CParser, WordLimit)
{
    // Text builds an input whose word is n long, and Read returns the length that was read, so one
    // loop can probe the limit of four readers.
    struct Reader
    {
        std::function<std::string(size_t)> Text;
        std::function<size_t(CParser&)> Read;
        // The rows for names, tokens and quoted texts keep this default. The binary row sets its
        // own, counted in decoded bytes, which is why its text holds 2 * n digits.
        size_t Limit = QmfCfgMaxWord;
    };
    const Reader Readers[] = {
        {[](size_t n) { return std::string(n, 'n'); },
         [](CParser& P) { return P.GetName(nullptr).size(); }},
        {[](size_t n) { return std::string(n, '7'); },
         [](CParser& P) { return P.GetToken().size(); }},
        {[](size_t n) { return "'" + std::string(n, 'q') + "'"; },
         [](CParser& P) { return P.GetQuotedText().size(); }},
        {[](size_t n) { return std::string(2 * n, 'a') + ";"; },
         [](CParser& P) { return P.GetBinary().size(); }, QmfCfgMaxBinary},
    };
    for (const Reader& R : Readers) {
        // Both sides of the boundary are tried: a word of exactly Limit is returned whole, and one
        // more byte is an error rather than a cut.
        const std::string Fits = R.Text(R.Limit);
        CParser Good(Fits.data(), Fits.size());
        EXPECT_EQ(R.Read(Good), R.Limit);
        const std::string Long = R.Text(R.Limit + 1);
        CParser Bad(Long.data(), Long.size());
        const CfgError E = CfgErrorOf([&] { R.Read(Bad); });
        EXPECT_EQ(E.Code, QmfRc::WordTooLong) << "a word of " << R.Limit + 1 << " bytes";
        EXPECT_EQ(E.Message, "Word too long");
    }
}

TEST(CParser, MalformedTextFailsWithCodeMessageAndLine)
{
    // Some rows differ only in where the text breaks off. "a[3;" has a good index but no closing
    // bracket, while "a[" already fails in the number reader. An unclosed quote reports the line
    // where the text ran out, so "'abc\n" gives 1. A minus must touch its digits, and "truex" is
    // compared as a whole word.
    const ErrorCase Cases[] = {
        {"12x", [](CParser& P) { P.GetIntVal(); }, QmfRc::InvalidHexChar, "Invalid decimal number",
         0},
        {"\n\n-", [](CParser& P) { P.GetIntVal(); }, QmfRc::InvalidHexChar,
         "Invalid decimal number", 2},
        {"0x", [](CParser& P) { P.GetIntVal(); }, QmfRc::InvalidHexChar,
         "Invalid hexadecimal value", 0},
        {"0x1G", [](CParser& P) { P.GetIntVal(); }, QmfRc::InvalidHexChar,
         "Invalid hexadecimal value", 0},
        {"", [](CParser& P) { P.GetIntVal(); }, QmfRc::InvalidHexChar, "Invalid decimal number", 0},
        {"- 5", [](CParser& P) { P.GetSignedVal(); }, QmfRc::InvalidHexChar,
         "Invalid decimal number", 0},
        {"a[3;",
         [](CParser& P) {
             uint32_t N;
             P.GetName(&N);
         },
         QmfRc::InvalidHexChar, "Invalid index in file", 0},
        {"a[",
         [](CParser& P) {
             uint32_t N;
             P.GetName(&N);
         },
         QmfRc::InvalidHexChar, "Invalid decimal number", 0},
        {"yes", [](CParser& P) { P.GetBoolVal(); }, QmfRc::InvalidBool, "Invalid boolean value", 0},
        {"truex", [](CParser& P) { P.GetBoolVal(); }, QmfRc::InvalidBool, "Invalid boolean value",
         0},
        {"abc", [](CParser& P) { P.GetQuotedText(); }, QmfRc::ParseError, "Expected leading quote",
         0},
        {"'abc\n", [](CParser& P) { P.GetQuotedText(); }, QmfRc::UnexpectedEof, "No matching quote",
         1},
        {"'abc\\", [](CParser& P) { P.GetQuotedText(); }, QmfRc::UnexpectedEof, "No matching quote",
         0},
        {"0a\n0b", [](CParser& P) { P.GetBinary(); }, QmfRc::UnexpectedEof, "Unexpected EOF", 1},
        {"0a 0z;", [](CParser& P) { P.GetBinary(); }, QmfRc::ParseError, "Parse error", 0},
    };
    for (const ErrorCase& C : Cases) {
        CParser P(C.Text, std::strlen(C.Text));
        const CfgError E = CfgErrorOf([&] { C.Read(P); });
        EXPECT_EQ(E.Code, C.Code) << C.Text;
        EXPECT_EQ(E.Message, C.Message) << C.Text;
        EXPECT_EQ(E.Line, C.Line) << C.Text;
    }
}

TEST(CParser, OddBinaryDigitIsDropped)
{
    // The digits a and b make the byte 0xab despite the space between them; c is left without a
    // partner.
    const std::string Text = "a b c;";
    CParser P(Text.data(), Text.size());
    EXPECT_EQ(P.GetBinary(), std::string("\xab", 1));
}

} // namespace
