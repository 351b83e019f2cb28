// The configuration text form: header rules, element errors, value forms, merging, export texts.
#include "Qmf/CParser.h"
#include "Qmf/CQmfCfgValue.h"
#include "Qmf/QmfResultCodes.h"
#include "support/CfgTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

namespace {

// Feeds configuration text to the reader and checks either the error it raises or the tree it
// builds, then checks the text written back from such trees. The rejected inputs are rows of a
// table run by one parameterised test, which compares code, message and line. The accepted inputs
// are read through CfgFromText and queried from the root node through typed getters. The export
// tests compare CfgToText output literally and read it back, so a change to the reader or to the
// writer can break them. The last test does the same through real files in a temporary directory.
struct TextErrorCase
{
    std::string Text;
    uint32_t Code;
    std::string Message;
    uint32_t Line;
};

class CfgTextErrors : public testing::TestWithParam<TextErrorCase>
{
};

TEST_P(CfgTextErrors, FailWithCodeMessageAndLine)
{
    const TextErrorCase& C = GetParam();
    // The parsed file is dropped inside the lambda, because only the error matters here. All three
    // parts are compared, since several rows share a code or a message and differ only in the
    // rest.
    const CfgError E = CfgErrorOf([&] { CfgFromText(C.Text); });
    EXPECT_EQ(E.Code, C.Code);
    EXPECT_EQ(E.Message, C.Message);
    EXPECT_EQ(E.Line, C.Line);
}

INSTANTIATE_TEST_SUITE_P(
    Header, CfgTextErrors,
    testing::Values(
        TextErrorCase{
            "file a;\nversion 1;\nminreadgroup 1;\nminwritegroup 1;\ndataversion 1;\n{\n}\n",
            QmfRc::InvalidHeaderField, "Invalid field in header", 7},
        TextErrorCase{"version 1;\nVersion 2;", QmfRc::DupHeaderField,
                      "Duplicate version field in header", 1},
        TextErrorCase{"file a; FILE b;", QmfRc::DupHeaderField, "Duplicate file field in header",
                      0},
        TextErrorCase{"minreadgroup 1; minreadgroup 1;", QmfRc::DupHeaderField,
                      "Duplicate minreadgroup field in header", 0},
        TextErrorCase{"minwritegroup 1; minwritegroup 1;", QmfRc::DupHeaderField,
                      "Duplicate minwritegroup field in header", 0},
        TextErrorCase{"dataversion 1; dataversion 1;", QmfRc::DupHeaderField,
                      "Duplicate dataversion field in header", 0},
        TextErrorCase{"license 1;\n license 1;", QmfRc::DupHeaderField,
                      "Duplicate license field in header", 1},
        TextErrorCase{"{ } { }", QmfRc::DupRootNode, "Duplicate root node in file", 0},
        TextErrorCase{"file a; colour 3;", QmfRc::InvalidHeaderField, "Invalid field in header", 0},
        TextErrorCase{"version 12x;", QmfRc::InvalidHexChar, "Invalid decimal number", 0}));

INSTANTIATE_TEST_SUITE_P(
    Elements, CfgTextErrors,
    testing::Values(
        TextErrorCase{CfgHead() + "u32 a 5;\n}", QmfRc::ParseError, "Expected '='", 7},
        TextErrorCase{CfgHead() + "node n\nx", QmfRc::ParseError, "Expected '{'", 8},
        TextErrorCase{CfgHead() + "float a=1;", QmfRc::UnknownParseToken, "Unexpected token", 7},
        TextErrorCase{CfgHead() + "node n {\n u32 a=1;\n", QmfRc::UnknownParseToken,
                      "Unexpected token", 9},
        TextErrorCase{CfgHead() + "u32 a=12x;", QmfRc::InvalidHexChar, "Invalid decimal number", 7},
        TextErrorCase{CfgHead() + "u32 a[3=1;", QmfRc::InvalidHexChar, "Invalid index in file", 7},
        TextErrorCase{CfgHead() + "bool b=yes;", QmfRc::InvalidBool, "Invalid boolean value", 7},
        TextErrorCase{CfgHead() + "string s=abc;", QmfRc::ParseError, "Expected leading quote", 7},
        TextErrorCase{CfgHead() + "string s='abc;\n}\n", QmfRc::UnexpectedEof, "No matching quote",
                      9},
        TextErrorCase{CfgHead() + "binary b=00 11\n22", QmfRc::UnexpectedEof, "Unexpected EOF", 8},
        TextErrorCase{CfgHead() + "binary b=00 1x;", QmfRc::ParseError, "Parse error", 7},
        TextErrorCase{CfgHead() + "u32 " + std::string(QmfCfgMaxWord + 1, 'n') + "=1;",
                      QmfRc::WordTooLong, "Word too long", 7},
        TextErrorCase{CfgHead() + "string s='" + std::string(QmfCfgMaxWord + 1, 'q') + "';",
                      QmfRc::WordTooLong, "Word too long", 7}));

TEST(CfgText, ValueFormsReadAsTheirTypes)
{
    // One value for each accepted spelling: hexadecimal and decimal numbers, booleans in either
    // case, a double with an exponent, and strings in double or single quotes. Inside single
    // quotes a double quote needs no escape.
    const auto FileP =
        CfgFromText(CfgHead() + "u32 hex=0x10; u32 plain=16; i32 neg=-5; bool t=TRUE;\n"
                                "bool f=false; double d=-2.5e1; string q=\"a\\\"b\\\\c\\n\";\n"
                                "string single='x\"y'; binary bin=0a0B\n 0c 1;\n}\n");
    CQmfCfgNode* RootP = FileP->Root();
    uint32_t U = 0;
    int32_t I = 0;
    bool B = false;
    double D = 0;
    const char* TextP = nullptr;
    const uint8_t* BytesP = nullptr;
    ASSERT_EQ(RootP->GetValue("hex")->Get(&U), QmfSuccess);
    EXPECT_EQ(U, 16u);
    ASSERT_EQ(RootP->GetValue("plain")->Get(&U), QmfSuccess);
    EXPECT_EQ(U, 16u);
    ASSERT_EQ(RootP->GetValue("neg")->Get(&I), QmfSuccess);
    EXPECT_EQ(I, -5);
    ASSERT_EQ(RootP->GetValue("t")->Get(&B), QmfSuccess);
    EXPECT_TRUE(B);
    ASSERT_EQ(RootP->GetValue("f")->Get(&B), QmfSuccess);
    EXPECT_FALSE(B);
    ASSERT_EQ(RootP->GetValue("d")->Get(&D), QmfSuccess);
    EXPECT_DOUBLE_EQ(D, -25.0);
    ASSERT_EQ(RootP->GetValue("q")->Get(&TextP), QmfSuccess);
    EXPECT_STREQ(TextP, "a\"b\\c\n");
    // Six characters after the escapes are resolved (a, quote, b, backslash, c, line feed) plus
    // the terminating zero, which the count includes.
    EXPECT_EQ(RootP->GetValue("q")->GetElemCount(), 7u);
    ASSERT_EQ(RootP->GetValue("single")->Get(&TextP), QmfSuccess);
    EXPECT_STREQ(TextP, "x\"y");
    CQmfCfgValue* BinP = RootP->GetValue("bin");
    ASSERT_EQ(BinP->Get(&BytesP), QmfSuccess);
    // Digits are taken in pairs across spaces and line breaks: 0a, 0B and 0c make three bytes. The
    // single 1 before the semicolon has no partner and adds no byte.
    ASSERT_EQ(BinP->GetElemCount(), 3u);
    EXPECT_EQ(std::memcmp(BytesP, "\x0a\x0b\x0c", 3), 0);
}

TEST(CfgText, HeaderItemsInAnyOrder)
{
    // The root may come before the header fields. The word at the end is accepted because the six
    // fields and the root have all been read by then; an unknown word before that point is an
    // invalid field, as the colour row in the error table shows.
    const auto FileP = CfgFromText("{ u32 a=1; } license 0x10; MinWriteGroup 7; file Zed;\n"
                                   "DATAVERSION 9; minreadgroup 8; version 4294967295; trailing");
    EXPECT_STREQ(FileP->GetNameP(), "Zed");
    EXPECT_EQ(FileP->GetLicense(), 16u);
    EXPECT_EQ(FileP->GetMinWriteGroup(), 7u);
    EXPECT_EQ(FileP->GetDataVersion(), 9u);
    EXPECT_EQ(FileP->GetMinReadGroup(), 8u);
    // 4294967295 is the largest 32-bit unsigned number, so this also guards against reading
    // versions as signed.
    EXPECT_EQ(FileP->GetVersion(), 0xFFFFFFFFu);
    EXPECT_NE(FileP->Root()->GetValue("a"), nullptr);
}

TEST(CfgText, ElementNamesIgnoreCaseAndIndexZeroIsNoIndex)
{
    const auto FileP =
        CfgFromText(CfgHead() + "u32 x[0]=1;\nu32 X=2;\nu32 x[1]=3;\nnode N[2] { }\n}\n");
    CQmfCfgNode* RootP = FileP->Root();
    // Three assignments leave two values: x[0] and X are the same element, so the second
    // assignment replaces 1 by 2, while x[1] stands apart.
    EXPECT_EQ(RootP->ValueCount(), 2u);
    uint32_t Val = 0;
    ASSERT_EQ(RootP->GetValue("x")->Get(&Val), QmfSuccess);
    EXPECT_EQ(Val, 2u);
    // The spelling met first is kept, even though the later X supplied the content.
    EXPECT_STREQ(RootP->GetValue("X")->NameP(), "x");
    ASSERT_EQ(RootP->GetValue("x", 1)->Get(&Val), QmfSuccess);
    EXPECT_EQ(Val, 3u);
    EXPECT_NE(RootP->GetChild("n", 2), nullptr);
    // Asking without an index means index 0, and only N[2] was declared.
    EXPECT_EQ(RootP->GetChild("n"), nullptr);
    EXPECT_EQ(RootP->GetValue("unknown"), nullptr);
}

TEST(CfgText, LineNumbersOfElements)
{
    const auto FileP = CfgFromText(CfgHead() + "# note\r\nnode n\r\n{\r\n  u32 a=1;\r\n}\n}\n");
    CQmfCfgNode* NodeP = FileP->Root()->GetChild("n");
    ASSERT_NE(NodeP, nullptr);
    EXPECT_EQ(NodeP->LineNum(), 8u);
    EXPECT_EQ(NodeP->GetValue("a")->LineNum(), 10u);
}

TEST(CfgText, ReimportMergesIntoTheTree)
{
    // The second text changes the type of over from u32 to string, adds a value to the existing
    // node n and brings a new node m. Elements it doesn't mention stay.
    const auto FileP = CfgFromText(CfgHead() + "u32 keep=1; u32 over=2;\nnode n { u32 a=1; }\n}\n");
    const std::string Second = "file other; version 9; minreadgroup 0; minwritegroup 0;\n"
                               "dataversion 0; license 0;\n"
                               "{ string over='two'; node n { u32 b=2; } node m { } }";
    FileP->ImportText(Second.data(), Second.size());
    CQmfCfgNode* RootP = FileP->Root();
    EXPECT_STREQ(FileP->GetNameP(), "other");
    EXPECT_EQ(FileP->GetVersion(), 9u);
    EXPECT_NE(RootP->GetValue("keep"), nullptr);
    const char* TextP = nullptr;
    ASSERT_EQ(RootP->GetValue("over")->Get(&TextP), QmfSuccess);
    EXPECT_STREQ(TextP, "two");
    // Node n now has both a and b: importing a node of the same name adds to it and doesn't
    // replace it.
    EXPECT_EQ(RootP->GetChild("n")->ValueCount(), 2u);
    EXPECT_EQ(RootP->ChildCount(), 2u);
}

TEST(CfgText, FailedImportKeepsWhatItRead)
{
    // Starts from an empty root, so whatever is found after the failed import was put there by it.
    const auto FileP = CfgFromText(CfgHead() + "}\n");
    const std::string Broken = CfgHead() + "u32 first=1;\nnode n { u32 second=2; u32 bad=x; }";
    EXPECT_EQ(CfgErrorOf([&] { FileP->ImportText(Broken.data(), Broken.size()); }).Line, 8u);
    EXPECT_NE(FileP->Root()->GetValue("first"), nullptr);
    EXPECT_NE(FileP->Root()->GetChild("n")->GetValue("second"), nullptr);
}

TEST(CfgText, ExportWritesExactSortedText)
{
    std::string Bytes33;
    for (int i = 0; i < 33; ++i)
        Bytes33 += static_cast<char>(i * 7);
    // Alpha[2] is read before alpha, so the shared name keeps the capital letter and both nodes
    // are exported as Alpha. The order in the text is deliberately not the sorted one.
    auto FileP =
        CfgFromText(CfgHead() + "node zeta { u32 z=1; }\n node Alpha[2] { i32 n=-3; }\n"
                                "node alpha { bool b=TRUE; node inner { double d=0.5; } }\n"
                                "string s='a\\\\\"b\\nc'; u32 idx[4]=4294967295;\n}\n");
    // With 33 bytes the hex output needs a second row: a row takes 32 bytes, so the last byte, 32
    // * 7 = 224 = e0, stands alone.
    FileP->Root()->AddValue("bin")->Set(Bytes33.data(), 33);
    // A value that was never given a type has no text form and is left out of the export.
    FileP->Root()->AddValue("untyped");
    FileP->SetLicense(0x80000000);
    // Values come before child nodes, each group sorted by name without regard to case and then by
    // index. Index 0 is written without brackets. In strings, backslash and quote are escaped but
    // a line feed is written as it is, which is why the string spans two lines. The license has
    // its top bit set and must still come out as a positive number.
    const std::string Expected =
        "License 2147483648;\nFile demo;\nVersion 1;\nDataVersion 4;\n"
        "MinReadGroup 2;\nMinWriteGroup 3;\n"
        "{\n"
        "    binary bin=\n"
        "        00070e151c232a31383f464d545b626970777e858c939aa1a8afb6bdc4cbd2d9\n"
        "        e0;\n"
        "    u32 idx[4]=4294967295;\n"
        "    string s=\"a\\\\\\\"b\n"
        "c\";\n"
        "    node Alpha\n"
        "    {\n"
        "        bool b=true;\n"
        "        node inner\n"
        "        {\n"
        "            double d=0.5;\n"
        "        }\n"
        "    }\n"
        "    node Alpha[2]\n"
        "    {\n"
        "        i32 n=-3;\n"
        "    }\n"
        "    node zeta\n"
        "    {\n"
        "        u32 z=1;\n"
        "    }\n"
        "}\n";
    EXPECT_EQ(CfgToText(*FileP), Expected);
    // The exported text reads back to the same export.
    EXPECT_EQ(CfgToText(*CfgFromText(Expected)), Expected);
}

TEST(CfgText, ExportLimitsAndDoubles)
{
    auto FileP = CfgFromText(CfgHead() + "}\n");
    CQmfCfgNode* RootP = FileP->Root();
    *RootP->AddValue("long") = std::string(9000, 'x').c_str();
    // Both long contents are over what the export writes for one value: 9000 characters are cut to
    // 8190, and 40000 bytes to 32768. The value in the tree isn't what limits them.
    const std::string Big(40000, '\x5a');
    RootP->AddValue("big")->Set(Big.data(), static_cast<uint32_t>(Big.size()));
    struct DoubleCase
    {
        double Val;
        const char* Text;
    };
    // The expected texts carry at most 15 significant digits, with an exponent for very small or
    // large numbers. Infinity has no spelling of its own and is written as -1e+999, which
    // overflows back to negative infinity when read.
    const DoubleCase Doubles[] = {{100.0, "100"},         {0.1, "0.1"},
                                  {1e-5, "1e-05"},        {1e20, "1e+20"},
                                  {1234567.0, "1234567"}, {3.14159265358979, "3.14159265358979"},
                                  {-HUGE_VAL, "-1e+999"}};
    // Indexes start at 1 because index 0 would be written without brackets, and the search below
    // expects d[1], d[2] and so on.
    for (size_t i = 0; i < sizeof Doubles / sizeof Doubles[0]; ++i)
        *RootP->AddValue("d", static_cast<uint32_t>(i + 1)) = Doubles[i].Val;
    const std::string Text = CfgToText(*FileP);
    // The quotes on both sides make the length exact: one character more or less wouldn't match.
    EXPECT_NE(Text.find("=\"" + std::string(8190, 'x') + "\";\n"), std::string::npos);
    const size_t BinAt = Text.find("binary big=\n");
    const size_t BinEnd = Text.find(";\n", BinAt);
    size_t Digits = 0;
    // Starts after the 12 characters of "binary big=\n". Only the digits 5 and a are counted, so
    // the indents and line breaks between rows don't matter; two digits per byte give 65536.
    for (size_t i = BinAt + 12; i < BinEnd; ++i)
        Digits += Text[i] == '5' || Text[i] == 'a';
    EXPECT_EQ(Digits, 2u * 32768);
    for (size_t i = 0; i < sizeof Doubles / sizeof Doubles[0]; ++i) {
        const std::string Line =
            "    double d[" + std::to_string(i + 1) + "]=" + Doubles[i].Text + ";\n";
        EXPECT_NE(Text.find(Line), std::string::npos) << Line;
    }
    const auto BackP = CfgFromText(Text);
    for (size_t i = 0; i < sizeof Doubles / sizeof Doubles[0]; ++i) {
        double Val = 0;
        ASSERT_EQ(BackP->Root()->GetValue("d", static_cast<uint32_t>(i + 1))->Get(&Val),
                  QmfSuccess);
        // Compared exactly, not nearly: these numbers must survive the trip through text
        // unchanged.
        EXPECT_EQ(Val, Doubles[i].Val);
    }
}

TEST(CfgText, NestingIsBoundedAndDeepTreesNeedNoRecursion)
{
    // Builds Depth nodes inside one another with a value in the innermost. The extra brace at the
    // end closes the root that CfgHead() opened.
    auto Nested = [](uint32_t Depth) {
        std::string Text = CfgHead();
        for (uint32_t i = 0; i < Depth; ++i)
            Text += "node n{";
        Text += "u32 leaf=1;";
        for (uint32_t i = 0; i < Depth; ++i)
            Text += "}";
        return Text + "}";
    };
    const auto FileP = CfgFromText(Nested(QmfCfgMaxDepth));
    const CQmfCfgNode* NodeP = FileP->Root();
    // Stops early if a level is missing, so the assertion after the loop fails instead of a null
    // pointer being followed.
    for (uint32_t i = 0; i < QmfCfgMaxDepth && NodeP; ++i)
        NodeP = NodeP->GetChild("n");
    ASSERT_NE(NodeP, nullptr);
    EXPECT_NE(NodeP->GetValue("leaf"), nullptr);
    EXPECT_EQ(CfgToText(*CfgFromText(CfgToText(*FileP))), CfgToText(*FileP));
    // The root isn't counted: exactly QmfCfgMaxDepth nodes below it are accepted, and one more is
    // an error.
    const CfgError E = CfgErrorOf([&] { CfgFromText(Nested(QmfCfgMaxDepth + 1)); });
    EXPECT_EQ(E.Code, QmfRc::ParseError);
    EXPECT_EQ(E.Message, "Nesting too deep");
}

TEST(CfgText, FilesOnDisk)
{
    TempDir Dir;
    const std::string Path = Dir.File("a.cfg");
    EXPECT_EQ(CfgErrorOf([&] { CQmfCfgFile F(Path.c_str()); }).Message, "File not found");
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is opened for reading.
        std::ofstream(Path) << CfgHead() << "u32 a=1;\n}\n";
    }
    TQmfRef<CQmfCfgFile> FileP = new CQmfCfgFile(Path.c_str());
    EXPECT_NE(FileP->Root()->GetValue("a"), nullptr);
    // The flag decides whether an existing file may be replaced. With false the export fails, and
    // as no text position is involved the error carries QmfNoLine.
    const CfgError Exists = CfgErrorOf([&] { FileP->Export(Path.c_str(), false); });
    EXPECT_EQ(Exists.Code, QmfRc::FileExists);
    EXPECT_EQ(Exists.Message, "File exists");
    EXPECT_EQ(Exists.Line, QmfNoLine);
    *FileP->Root()->GetValue("a") = uint32_t{2};
    FileP->Export(Path.c_str(), true);
    TQmfRef<CQmfCfgFile> BackP = new CQmfCfgFile(Path.c_str());
    EXPECT_EQ(CfgToText(*BackP), CfgToText(*FileP));
    // Being allowed to overwrite doesn't create directories: a path in a missing one fails to
    // open.
    const CfgError NoDir =
        CfgErrorOf([&] { FileP->Export(Dir.File("missing/x.cfg").c_str(), true); });
    EXPECT_EQ(NoDir.Code, QmfRc::FileNotFound);
    EXPECT_EQ(NoDir.Message, "Cannot Open File");
}

} // namespace
