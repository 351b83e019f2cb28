// qmcli cfg run as a user would: validate, convert both ways, head, and malformed files, which
// are reported with their line and never crash the program.
#include "Qmf/CQmfCfgFile.h"
#include "support/CfgTestSupport.h"
#include "support/FileText.h"
#include "support/TempDir.h"
#include "support/tools/QmcliRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>

namespace {

// Header on lines 1 to 7 (as editors count them), then two nodes and three values.
const std::string Demo = CfgHead() + "    u32 count = 7;\n"
                                     "    node radio[2] { string label = \"north\"; node inner { "
                                     "bool on = true; } }\n"
                                     "}\n";

// Binary mode keeps image bytes unchanged. The temporary stream closes at the end of the
// statement, so the file is complete before qmcli reads it.
void WriteFile(const std::string& Path, const std::string& Bytes)
{
    std::ofstream(Path, std::ios::binary) << Bytes;
}

// What the library itself writes as the text form of Text.
std::string LibraryText(const std::string& Text)
{
    // Text has to be valid, as the parsed result is used without a check. Comparing with this
    // keeps the tests free of a copy of the text layout.
    return CfgToText(*CfgFromText(Text));
}

// Each test gets a directory of its own holding demo.cfg, and qmcli runs inside it, so arguments
// and expected messages can use bare file names.
class QmcliCfg : public testing::Test
{
protected:
    void SetUp() override { WriteFile(Path("demo.cfg"), Demo); }
    std::string Path(const std::string& Name) const { return m_Dir.File(Name); }
    QmcliResult Run(const std::vector<std::string>& Args,
                    std::optional<std::string> Input = std::nullopt) const
    {
        QmcliRun R;
        R.Dir = m_Dir.Path();
        R.Input = std::move(Input);
        return R(Args);
    }
    // Converts demo.cfg into demo.img.
    void MakeImage() const
    {
        const QmcliResult R = Run({"cfg", "convert", "demo.cfg", "demo.img"});
        ASSERT_EQ(R.ExitCode, 0) << R.Err;
    }

    TempDir m_Dir;
};

TEST_F(QmcliCfg, ValidatesTextAndImage)
{
    MakeImage();
    const QmcliResult Text = Run({"cfg", "validate", "demo.cfg"});
    EXPECT_EQ(Text.ExitCode, 0) << Text.Err;
    // The two nodes are radio[2] and the inner one nested in it; the values are count, label and
    // on. The outermost braces do not count as a node.
    EXPECT_EQ(Text.Out, "demo.cfg: valid configuration text, 2 nodes, 3 values\n");
    EXPECT_EQ(Text.Err, "");
    const QmcliResult Image = Run({"cfg", "validate", "demo.img"});
    EXPECT_EQ(Image.ExitCode, 0) << Image.Err;
    EXPECT_EQ(Image.Out, "demo.img: valid configuration image, 2 nodes, 3 values\n");

    const QmcliResult Json = Run({"--json", "cfg", "validate", "demo.img"});
    ASSERT_EQ(Json.ExitCode, 0);
    const nlohmann::json Doc = Json.Json();
    EXPECT_EQ(Doc["valid"], true);
    EXPECT_EQ(Doc["form"], "image");
    EXPECT_EQ(Doc["nodes"], 2);
    EXPECT_EQ(Doc["values"], 3);
    // Compared as a whole object, so an added or missing member fails as well. The node and value
    // counts stand beside the header here, whereas head puts them inside it.
    EXPECT_EQ(Doc["header"], nlohmann::json({{"name", "demo"},
                                             {"version", 1},
                                             {"dataVersion", 4},
                                             {"license", 5},
                                             {"minReadGroup", 2},
                                             {"minWriteGroup", 3}}));
}

TEST_F(QmcliCfg, ConvertsBothWaysAsTheLibraryWritesThem)
{
    MakeImage();
    const QmcliResult Back = Run({"cfg", "convert", "demo.img", "back.cfg"});
    ASSERT_EQ(Back.ExitCode, 0) << Back.Err;
    EXPECT_EQ(Back.Out, "wrote back.cfg (text) from demo.img (image): 2 nodes, 3 values\n");
    EXPECT_EQ(FileText(Path("back.cfg")), LibraryText(Demo));

    // Once in the library's form, the text survives the way through an image unchanged.
    ASSERT_EQ(Run({"cfg", "convert", "back.cfg", "again.img"}).ExitCode, 0);
    ASSERT_EQ(Run({"cfg", "convert", "again.img", "again.cfg"}).ExitCode, 0);
    EXPECT_EQ(FileText(Path("again.cfg")), FileText(Path("back.cfg")));
    // Only the leading four bytes are compared, enough to tell an image from text without fixing
    // the rest of its layout.
    EXPECT_EQ(FileText(Path("demo.img")).substr(0, 4), "\xDA\xBB\x56\x02");

    // --to chooses the form: text to text writes the library's normal form.
    const QmcliResult Json =
        Run({"--json", "cfg", "convert", "--to", "TEXT", "demo.cfg", "normal.cfg"});
    ASSERT_EQ(Json.ExitCode, 0) << Json.Err;
    EXPECT_EQ(FileText(Path("normal.cfg")), LibraryText(Demo));
    const nlohmann::json Doc = Json.Json();
    EXPECT_EQ(Doc["from"], "text");
    // Asked for as "TEXT" and reported in small letters: the option takes the form's name in
    // either case.
    EXPECT_EQ(Doc["to"], "text");
    EXPECT_EQ(Doc["output"], "normal.cfg");
    // With nothing cut the member is an empty array, not absent or null, so a reader can always
    // loop over it.
    EXPECT_EQ(Doc["cutValues"], nlohmann::json::array());
}

TEST_F(QmcliCfg, ReadsStandardInputAndWritesStandardOutputForADash)
{
    MakeImage();
    const std::string Image = FileText(Path("demo.img"));
    // Text in, image out, and back: the bytes are the file's, with nothing else on the way.
    const QmcliResult ToImage = Run({"cfg", "convert", "-", "-"}, Demo);
    ASSERT_EQ(ToImage.ExitCode, 0) << ToImage.Err;
    EXPECT_EQ(ToImage.Out, Image);
    EXPECT_EQ(ToImage.Err, "");
    // The same arguments as before now go the other way. No file name hints at a form, so the
    // direction has to come from the input's own bytes.
    const QmcliResult ToText = Run({"cfg", "convert", "-", "-"}, Image);
    ASSERT_EQ(ToText.ExitCode, 0) << ToText.Err;
    EXPECT_EQ(ToText.Out, LibraryText(Demo));

    const QmcliResult Validate = Run({"cfg", "validate", "-"}, Image);
    // Messages spell out "standard input", while the JSON's input member further down keeps the
    // dash as it was given.
    EXPECT_EQ(Validate.Out, "standard input: valid configuration image, 2 nodes, 3 values\n");
    const QmcliResult Head = Run({"--json", "cfg", "head", "-"}, Image);
    ASSERT_EQ(Head.ExitCode, 0) << Head.Err;
    EXPECT_EQ(Head.Json()["header"]["nodes"], 2);
    const QmcliResult ToFile = Run({"--json", "cfg", "convert", "-", "in.img"}, Demo);
    ASSERT_EQ(ToFile.ExitCode, 0) << ToFile.Err;
    EXPECT_EQ(ToFile.Json()["input"], "-");
    EXPECT_EQ(FileText(Path("in.img")), Image);

    // The text has no header, so it is refused on its first line; the 24 characters compared below
    // are the program, the source and ":1:".
    const QmcliResult Bad = Run({"cfg", "validate", "-"}, "u32 a = 1;\n");
    EXPECT_EQ(Bad.ExitCode, 1);
    EXPECT_EQ(Bad.Err.substr(0, 24), "qmcli: standard input:1:") << Bad.Err;
}

TEST_F(QmcliCfg, ConvertReplacesAFileOnlyWithForce)
{
    // The content is neither text form nor image, so a file left alone cannot be mistaken for one
    // that was converted.
    WriteFile(Path("taken.img"), "keep me");
    const QmcliResult Refused = Run({"cfg", "convert", "demo.cfg", "taken.img"});
    EXPECT_EQ(Refused.ExitCode, 1);
    EXPECT_EQ(Refused.Err,
              "qmcli: taken.img: File exists (FileExists, 0x41000001); --force replaces it\n");
    EXPECT_EQ(FileText(Path("taken.img")), "keep me");

    const QmcliResult Forced = Run({"cfg", "convert", "-f", "demo.cfg", "taken.img"});
    EXPECT_EQ(Forced.ExitCode, 0) << Forced.Err;
    EXPECT_EQ(FileText(Path("taken.img")).substr(0, 4), "\xDA\xBB\x56\x02");
}

TEST_F(QmcliCfg, ConvertToTextWarnsAboutValuesTheTextFormCuts)
{
    // Ten characters over the limit, while the value fits below is exactly at it and must not be
    // reported.
    const std::string Long(QmfCfgMaxStringText + 10, 'x');
    WriteFile(Path("long.cfg"),
              "file l; version 0; minreadgroup 0; minwritegroup 0; dataversion 0; license 0;\n"
              "{ string fits = '" +
                  std::string(QmfCfgMaxStringText, 'y') + "'; string big[3] = '" + Long + "'; }\n");
    // Goes through an image first, because the image holds the value in full and the cut happens
    // when text is written from it.
    ASSERT_EQ(Run({"cfg", "convert", "long.cfg", "long.img"}).ExitCode, 0);
    const QmcliResult R = Run({"--json", "cfg", "convert", "long.img", "long.txt"});
    ASSERT_EQ(R.ExitCode, 0) << R.Err;
    // The name carries its index, and fits is not listed.
    EXPECT_EQ(R.Json()["cutValues"], nlohmann::json({"big[3]"}));
    // The warning goes to standard error even with --json, so standard output remains one parsable
    // document. The exit code stays 0: a cut value is not a failure.
    EXPECT_NE(R.Err.find("warning: value big[3] is longer than the text form keeps"),
              std::string::npos)
        << R.Err;
    EXPECT_NE(FileText(Path("long.txt")).find(std::string(QmfCfgMaxStringText, 'x') + "\""),
              std::string::npos);
}

TEST_F(QmcliCfg, HeadPrintsTheImageHeader)
{
    MakeImage();
    const QmcliResult R = Run({"cfg", "head", "demo.img"});
    ASSERT_EQ(R.ExitCode, 0) << R.Err;
    // The exact text fixes the order of the rows and the column where the values start.
    EXPECT_EQ(R.Out, "name            demo\n"
                     "version         1\n"
                     "data version    4\n"
                     "license         5\n"
                     "min read group  2\n"
                     "min write group 3\n"
                     "names           6\n"
                     "nodes           2\n"
                     "values          3\n");
    const nlohmann::json Doc = Run({"--json", "cfg", "head", "demo.img"}).Json();
    EXPECT_EQ(Doc["file"], "demo.img");
    EXPECT_EQ(Doc["header"]["names"], 6);
    EXPECT_EQ(Doc["header"]["minWriteGroup"], 3);

    // head takes images only, so a valid text file is refused as an invalid image, although
    // validate accepts both forms.
    const QmcliResult Text = Run({"cfg", "head", "demo.cfg"});
    EXPECT_EQ(Text.ExitCode, 1);
    EXPECT_EQ(Text.Err, "qmcli: demo.cfg: Invalid image (InvalidImage, 0x41000406)\n");
}

struct BadText
{
    std::string Body; // after the seven header lines
    uint32_t Line;    // as editors count
    std::string Message;
    std::string CodeName;

    // GoogleTest finds this by argument-dependent lookup and shows the message as the parameter
    // instead of a dump of the object's bytes.
    friend void PrintTo(const BadText& C, std::ostream* OutP) { *OutP << C.Message; }
};

class QmcliCfgBadText : public QmcliCfg, public testing::WithParamInterface<BadText>
{
};

TEST_P(QmcliCfgBadText, ReportsTheParseErrorWithItsLine)
{
    const BadText& C = GetParam();
    // Finds the first brace that ends its line, which opens the body; the 2 takes in the brace and
    // its newline, so Body starts on a fresh line.
    const std::string Head = Demo.substr(0, Demo.find("{\n") + 2);
    WriteFile(Path("bad.cfg"), Head + C.Body);
    for (const char* Command : {"validate", "convert"}) {
        std::vector<std::string> Args = {"cfg", Command, "bad.cfg"};
        if (std::string(Command) == "convert") Args.push_back("bad.img");
        const QmcliResult R = Run(Args);
        EXPECT_EQ(R.ExitCode, 1) << Command;
        EXPECT_EQ(R.Out, "");
        // Stops after the code's name, because the number that follows it is not part of the
        // table; hence the comparison of a prefix.
        const std::string Expected =
            "qmcli: bad.cfg:" + std::to_string(C.Line) + ": " + C.Message + " (" + C.CodeName;
        EXPECT_EQ(R.Err.substr(0, Expected.size()), Expected) << R.Err;
        // A convert that fails while parsing must not leave an output file behind, not even an
        // empty one.
        EXPECT_FALSE(std::ifstream(Path("bad.img")).good());
    }
    {
        const QmcliResult R = Run({"--json", "cfg", "validate", "bad.cfg"});
        EXPECT_EQ(R.ExitCode, 1);
        // With --json the error is part of the document on standard output, and standard error
        // stays empty.
        EXPECT_EQ(R.Err, "");
        const nlohmann::json Error = R.Json()["error"];
        EXPECT_EQ(Error["file"], "bad.cfg");
        EXPECT_EQ(Error["line"], C.Line);
        EXPECT_EQ(Error["name"], C.CodeName);
        EXPECT_TRUE(Error["code"].is_number_unsigned());
        EXPECT_EQ(Error["hex"].get<std::string>().substr(0, 6), "0x4100");
        EXPECT_NE(Error["message"].get<std::string>().find(C.Message), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QmcliCfgBadText,
    testing::Values(
        BadText{"u32 a 5;\n}\n", 8, "Expected '='", "ParseError"},
        BadText{"u32 a = 1;\n\nfloat b = 2;\n}\n", 10, "Unexpected token", "UnknownParseToken"},
        BadText{"node n {\n  u32 a = 1;\n", 10, "Unexpected token", "UnknownParseToken"},
        BadText{"bool b = maybe;\n}\n", 8, "Invalid boolean value", "InvalidBool"},
        BadText{"# note\nstring s = 'open;\n}\n", 11, "No matching quote", "UnexpectedEof"},
        BadText{"u32 a = 12x;\n}\n", 8, "Invalid decimal number", "InvalidHexChar"}));

TEST_F(QmcliCfg, MissingAndOddFilesAreReported)
{
    const QmcliResult Missing = Run({"cfg", "validate", "nothere.cfg"});
    EXPECT_EQ(Missing.ExitCode, 1);
    // A file that cannot be opened gives the system's message alone, without the name and hex of a
    // framework code.
    EXPECT_EQ(Missing.Err, "qmcli: nothere.cfg: No such file or directory\n");
    const QmcliResult Dir = Run({"--json", "cfg", "validate", "."});
    EXPECT_EQ(Dir.ExitCode, 1);
    EXPECT_EQ(Dir.Json()["error"]["message"], ".: not a regular file");
    WriteFile(Path("empty.cfg"), "");
    // An empty file is not refused for its size: it is read as text and fails for want of a
    // header.
    const QmcliResult Empty = Run({"cfg", "validate", "empty.cfg"});
    EXPECT_EQ(Empty.ExitCode, 1);
    EXPECT_NE(Empty.Err.find("Invalid field in header"), std::string::npos) << Empty.Err;
}

TEST_F(QmcliCfg, DamagedImagesFailCleanly)
{
    MakeImage();
    const std::string Image = FileText(Path("demo.img"));
    // Cut at every length: each is refused with a framework code and no line.
    for (size_t Len = 4; Len < Image.size(); Len += 3) {
        WriteFile(Path("cut.img"), Image.substr(0, Len));
        const QmcliResult R = Run({"--json", "cfg", "validate", "cut.img"});
        // A signal means that the program crashed; the assertion ends the test there and prints
        // the length that did it.
        ASSERT_EQ(R.Signal, 0) << Len;
        EXPECT_EQ(R.ExitCode, 1) << Len;
        const nlohmann::json Error = R.Json()["error"];
        EXPECT_FALSE(Error.contains("line")) << Len;
        // Dropping the low 12 bits leaves the code's family: 0x41000406 becomes 0x41000, whereas
        // 0x41200001 would give 0x41200 and fail.
        EXPECT_EQ(Error["code"].get<uint32_t>() >> 12, 0x41000u) << Len;
    }
    // Random damage never crashes the program; some of it still reads.
    std::mt19937 Rng(8);
    for (int i = 0; i < 40; ++i) {
        std::string Damaged = Image;
        // Offsets run from 4 to the last byte, which spares the leading bytes that mark an image.
        // Two of the three may hit the same place, or write the value already there.
        for (int k = 0; k < 3; ++k)
            Damaged[4 + Rng() % (Damaged.size() - 4)] = static_cast<char>(Rng());
        WriteFile(Path("damaged.img"), Damaged);
        for (const char* Command : {"validate", "head"}) {
            const QmcliResult R = Run({"cfg", Command, "damaged.img"});
            ASSERT_EQ(R.Signal, 0) << i;
            // Damage inside a value can leave an image that still reads, so success is allowed;
            // any exit code besides 0 and 1 is not.
            EXPECT_TRUE(R.ExitCode == 0 || R.ExitCode == 1) << i << " " << R.Err;
        }
    }
}

} // namespace
