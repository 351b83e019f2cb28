// The binary configuration image: exact layout, round trips through buffers and files, the
// header reader, and refusal of malformed images.
#include "Qmf/CQmfCfgValue.h"
#include "Qmf/CQmfProcBuf.h"
#include "Qmf/QmfCfgFileHead.h"
#include "Qmf/QmfResultCodes.h"
#include "qmf/CQmfCfgImageFormat.h"
#include "support/CfgTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;

// File "f" (version 1, data version 2, license 3, groups 4 and 5); root value a = 200; node n[2]
// at line 7 with i = -1 and s = "hi".
TQmfRef<CQmfCfgFile> SmallFile()
{
    // The constructor takes the license before the two versions, whereas the image stores version,
    // data version and license in that order.
    TQmfRef<CQmfCfgFile> FileP = new CQmfCfgFile("f", 3, 1, 2);
    FileP->SetMinReadGroup(4);
    FileP->SetMinWriteGroup(5);
    *FileP->Root()->AddValue("a") = uint32_t{200};
    // The arguments are name, index and line. The values below are added as s, then i, although
    // the image lists i first: the tree keeps its elements in name order.
    CQmfCfgNode* NodeP = FileP->Root()->AddChild("n", 2, 7);
    *NodeP->AddValue("s") = "hi";
    *NodeP->AddValue("i") = int32_t{-1};
    return FileP;
}

// The whole expected image, 90 bytes. The cases of CfgBadImage patch it by byte offset, so a
// change here that shifts a field has to be followed there.
const Bytes kSmallImage = {
    0xDA, 0xBB, 0x56, 0x02, 0,   0,    0,    1,    0,    0,    0,   2, 0, 0, 0, 3,
    0,    0,    0,    4,    0,   0,    0,    5,                                    // header
    0,    0,    0,    5,    0,   0,    0,    1,    0,    0,    0,   3, 0, 0, 0, 1, // counts
    0xA3, 0x22, 'a',  0,    'f', 0,    'i',  0,    'n',  0,    's', 0,             // names
    0xA2, 0xE6, 0x3F, 3,    2,   0,    7,                                          // nodes
    0x37, 0,    0,    0,    0,   1,    0xC8, 0x01,                                 // a
    1,    2,    0,    0,    2,   0xFF, 0xFF, 0xFF, 0xFF, 0x0F,                     // i
    1,    4,    0,    0,    7,   'h',  'i',  0,                                    // s
    0x83, 0xAC, 0xED, 0xD5, 0x0D};                                                 // end

TQmfRef<CQmfProcBuf> BufOf(const Bytes& Image)
{
    TQmfRef<CQmfProcBuf> BufP = CQmfProcBuf::Create(static_cast<uint32_t>(Image.size()));
    // The data pointer of an empty vector may be null, which memcpy does not allow even for a
    // length of zero.
    if (!Image.empty()) std::memcpy(BufP->DataP(), Image.data(), Image.size());
    // The reading side goes by Used, so the length has to be set for the image to count as
    // present.
    BufP->Used(static_cast<uint32_t>(Image.size()));
    return BufP;
}

Bytes BytesOf(const TQmfRef<CQmfProcBuf>& BufP)
{
    return Bytes(BufP->DataP(), BufP->DataP() + BufP->Used());
}

// The constructor arguments are placeholders that the image replaces. A refusal by Decode passes
// out to the caller, where CfgErrorOf picks it up.
TQmfRef<CQmfCfgFile> Decoded(const TQmfRef<CQmfProcBuf>& BufP)
{
    TQmfRef<CQmfCfgFile> FileP = new CQmfCfgFile(nullptr, 0, 0, 0);
    FileP->Decode(BufP);
    return FileP;
}

// Input for the round trips, chosen for its edges: the largest u32 and the smallest i32, a string
// with a line break, quotes and a backslash, an empty string, an empty binary, nested and indexed
// nodes, and names out of order.
const std::string kRichText = CfgHead() +
                              "u32 u=4294967295; i32 i=-2147483648; bool b=true; double d=0.1;\n"
                              "string s='line\nnext \"q\" \\\\'; string e='';\n"
                              "binary bin=000102ff; binary none=;\n"
                              "node Zed[3] { node deep { u32 x[9]=1; } }\n"
                              "node alpha { string t='x'; }\n}\n";

TEST(CfgImage, LayoutIsByteExact)
{
    TQmfRef<CQmfProcBuf> BufP;
    const auto FileP = SmallFile();
    FileP->Encode(&BufP);
    EXPECT_EQ(BytesOf(BufP), kSmallImage);
    // The size worked out in advance has to agree with what was written.
    EXPECT_EQ(FileP->EncSize(), kSmallImage.size());
    // Encoding numbers the nodes. The root is 0, so the only other node gets 1, the number by
    // which its values refer to it in the image.
    EXPECT_EQ(FileP->Root()->GetChild("n", 2)->NodeNumber, 1u);
}

TEST(CfgImage, RoundTripsThroughHeapAndNamedBuffersAndFiles)
{
    const auto FileP = CfgFromText(kRichText);
    // The trees are compared through their text form, so one string covers names, indexes, types
    // and values.
    const std::string Text = CfgToText(*FileP);

    TQmfRef<CQmfProcBuf> HeapP;
    FileP->Encode(&HeapP);
    EXPECT_EQ(HeapP->Used(), FileP->EncSize());
    EXPECT_EQ(CfgToText(*Decoded(HeapP)), Text);

    // The process id keeps parallel test runs from meeting under one buffer name.
    const std::string Name = "qmcfg-" + std::to_string(::getpid());
    TQmfRef<CQmfProcBuf> NamedP;
    FileP->Encode(&NamedP, Name.c_str());
    EXPECT_EQ(NamedP->Type(), CQmfProcBuf::SharedCreated);
    const TQmfRef<CQmfProcBuf> OpenedP = CQmfProcBuf::Open(Name.c_str());
    ASSERT_NE(OpenedP.Get(), nullptr);
    EXPECT_EQ(CfgToText(*Decoded(OpenedP)), Text);
    TQmfRef<CQmfProcBuf> SecondP;
    // NamedP and OpenedP still hold the name, so a second image cannot be created under it.
    const CfgError InUse = CfgErrorOf([&] { FileP->Encode(&SecondP, Name.c_str()); });
    EXPECT_EQ(InUse.Code, QmfRc::BufNameInUse);
    EXPECT_EQ(InUse.Message, "Buffer name in use");

    TempDir Dir;
    const std::string Path = Dir.File("image.bin");
    // The flag says whether an existing file may be replaced. The same call fails further down
    // once the file is there, and succeeds with true.
    FileP->Encode(Path.c_str(), false);
    std::ifstream In(Path, std::ios::binary);
    // The file holds the image and nothing more, byte for byte what the heap buffer holds.
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(In), {}), BytesOf(HeapP));
    TQmfRef<CQmfCfgFile> FromFileP = new CQmfCfgFile(nullptr, 0, 0, 0);
    FromFileP->Decode(Path.c_str());
    EXPECT_EQ(CfgToText(*FromFileP), Text);
    EXPECT_EQ(CfgErrorOf([&] { FileP->Encode(Path.c_str(), false); }).Code, QmfRc::FileExists);
    FileP->Encode(Path.c_str(), true);
    const CfgError Missing = CfgErrorOf([&] { FromFileP->Decode(Dir.File("none").c_str()); });
    EXPECT_EQ(Missing.Code, QmfRc::FileNotFound);
    // Errors of the binary form have no source line to point to.
    EXPECT_EQ(Missing.Line, QmfNoLine);
}

TEST(CfgImage, DecodingLeavesTextsInTheImage)
{
    TQmfRef<CQmfProcBuf> BufP;
    CfgFromText(kRichText)->Encode(&BufP);
    const uint8_t* BeginP = BufP->DataP();
    const uint8_t* EndP = BeginP + BufP->Used();
    // True for a pointer into the image itself. Decoded strings, binaries and names point there
    // instead of being copied, so whoever holds them has to keep the buffer alive.
    auto Inside = [&](const void* P) { return P >= BeginP && P < EndP; };
    // Declared outside the block so that the value outlives the tree it came from.
    TQmfRef<CQmfCfgValue> HeldP;
    {
        const auto FileP = Decoded(BufP);
        const char* TextP = nullptr;
        const uint8_t* DataP = nullptr;
        HeldP = FileP->Root()->GetValue("s");
        ASSERT_EQ(HeldP->Get(&TextP), QmfSuccess);
        EXPECT_TRUE(Inside(TextP));
        ASSERT_EQ(FileP->Root()->GetValue("bin")->Get(&DataP), QmfSuccess);
        EXPECT_TRUE(Inside(DataP));
        EXPECT_TRUE(Inside(FileP->GetNameP()));
        // The node was written as "Zed"; lookup ignores case.
        EXPECT_TRUE(Inside(FileP->Root()->GetChild("zed", 3)->NameP()));
    }
    const uint32_t HeldRefs = BufP->RefCount();
    // The tree is gone, so the reference beyond BufP's own belongs to the one value still held.
    EXPECT_GT(HeldRefs, 1u);
    const char* TextP = nullptr;
    ASSERT_EQ(HeldP->Get(&TextP), QmfSuccess);
    EXPECT_STREQ(TextP, "line\nnext \"q\" \\");
    HeldP = nullptr;
    // Releasing the value gives back the last extra reference, so the buffer is not leaked.
    EXPECT_EQ(BufP->RefCount(), 1u);
}

TEST(CfgImage, DecodeMergesAndSkipsUntypedValues)
{
    const auto FileP = CfgFromText(CfgHead() + "u32 own=1; node n { u32 a=1; }\n}\n");
    // Added but never assigned, so it has no type and cannot be written to an image.
    FileP->Root()->AddValue("untyped");
    TQmfRef<CQmfProcBuf> BufP;
    SmallFile()->Encode(&BufP);
    // Decoding into a filled tree adds to it: existing elements stay, n[2] appears beside the
    // plain n, and the name comes from the image.
    FileP->Decode(BufP);
    EXPECT_STREQ(FileP->GetNameP(), "f");
    EXPECT_NE(FileP->Root()->GetValue("own"), nullptr);
    EXPECT_NE(FileP->Root()->GetChild("n")->GetValue("a"), nullptr);
    EXPECT_NE(FileP->Root()->GetChild("n", 2)->GetValue("s"), nullptr);
    TQmfRef<CQmfProcBuf> AgainP;
    FileP->Encode(&AgainP);
    QmfCfgFileHead Head;
    QmfCfgGetHead(AgainP, &Head, false);
    // The root's own and a, a in n, and i and s in n[2] make five. The untyped value is left out
    // of the count as well.
    EXPECT_EQ(Head.ValueCount, 5u);
}

TEST(CfgImage, HeaderReaderAndDataVersion)
{
    TempDir Dir;
    const std::string Path = Dir.File("small.bin");
    SmallFile()->Encode(Path.c_str(), false);
    for (bool GetName : {false, true}) {
        QmfCfgFileHead Head;
        // Filled with a pattern first, so a field that the reader forgot to set would not pass by
        // being zero.
        std::memset(&Head, 0x7F, sizeof Head);
        QmfCfgGetHead(Path.c_str(), &Head, GetName);
        EXPECT_STREQ(Head.Name, GetName ? "f" : "");
        EXPECT_EQ(Head.Version, 1u);
        EXPECT_EQ(Head.DataVersion, 2u);
        EXPECT_EQ(Head.License, 3u);
        EXPECT_EQ(Head.MinReadGroup, 4u);
        EXPECT_EQ(Head.MinWriteGroup, 5u);
        // The names are a, f, i, n and s: the file's own name shares the table with those of nodes
        // and values. The node count leaves out the root.
        EXPECT_EQ(Head.NameCount, 5u);
        EXPECT_EQ(Head.NodeCount, 1u);
        EXPECT_EQ(Head.ValueCount, 3u);
    }
    const TQmfRef<CQmfProcBuf> BufP = BufOf(kSmallImage);
    // Changes the version inside the existing image, so the header reader and a full decode both
    // see it without another encode.
    ASSERT_TRUE(QmfCfgSetDataVer(BufP, 0xA1B2C3D4));
    QmfCfgFileHead Head;
    QmfCfgGetHead(BufP, &Head, true);
    EXPECT_EQ(Head.DataVersion, 0xA1B2C3D4u);
    EXPECT_STREQ(Head.Name, "f");
    EXPECT_EQ(Decoded(BufP)->GetDataVersion(), 0xA1B2C3D4u);
    // One byte short of the 40-byte header. The next check has the full length but only zeros, so
    // it fails on the magic word instead. This function returns false where QmfCfgGetHead raises
    // an error.
    EXPECT_FALSE(QmfCfgSetDataVer(BufOf(Bytes(kSmallImage.begin(), kSmallImage.begin() + 39)), 1));
    EXPECT_FALSE(QmfCfgSetDataVer(BufOf(Bytes(40, 0)), 1));
    EXPECT_EQ(CfgErrorOf([&] { QmfCfgGetHead(BufOf(Bytes(36, 0)), &Head, false); }).Code,
              QmfRc::InvalidImage);
    EXPECT_EQ(CfgErrorOf([&] { QmfCfgGetHead(Dir.File("x").c_str(), &Head, false); }).Code,
              QmfRc::FileNotFound);
}

// One way to damage kSmallImage: Replace is written over the bytes from offset At, then Cut bytes
// are taken off the end. Code and Message are what decoding has to report.
struct BadImage
{
    const char* What;
    size_t At;
    std::vector<uint8_t> Replace;
    size_t Cut;
    uint32_t Code;
    const char* Message;
};

class CfgBadImage : public testing::TestWithParam<BadImage>
{
};

TEST_P(CfgBadImage, IsRefused)
{
    const BadImage& C = GetParam();
    Bytes Image = kSmallImage;
    // The copy checks no bounds, so At plus the length of Replace must stay within the 90 bytes.
    std::copy(C.Replace.begin(), C.Replace.end(), Image.begin() + C.At);
    // A cut of 6 removes the 5 bytes of the end marker and the NUL before them, which leaves the
    // last string unterminated.
    Image.resize(Image.size() - C.Cut);
    const CfgError E = CfgErrorOf([&] { Decoded(BufOf(Image)); });
    EXPECT_EQ(E.Code, C.Code) << C.What;
    EXPECT_EQ(E.Message, C.Message) << C.What;
    EXPECT_EQ(E.Line, QmfNoLine) << C.What;
}

// The index cases sit just outside the valid range: with five names the highest index is 4, and
// with the root and one node the highest node number is 1. The count cases claim far more records
// than the image could hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, CfgBadImage,
    testing::Values(
        BadImage{"magic", 3, {0x03}, 0, QmfRc::InvalidImage, "Invalid image"},
        BadImage{"file name index", 36, {0, 0, 0, 5}, 0, QmfRc::InvalidImage, "Invalid image"},
        BadImage{"name marker", 40, {0xA4}, 0, QmfRc::InvalidImage, "Invalid image"},
        BadImage{
            "name count", 24, {0xFF, 0xFF, 0xFF, 0xFF}, 0, QmfRc::InvalidFormat, "Invalid format"},
        BadImage{"node count", 28, {0x10, 0, 0, 0}, 0, QmfRc::InvalidFormat, "Invalid format"},
        BadImage{"value count", 32, {0x01, 0, 0, 0}, 0, QmfRc::InvalidFormat, "Invalid format"},
        BadImage{"node marker", 52, {0xA3}, 0, QmfRc::InvalidImage, "Invalid image"},
        BadImage{"node name index", 55, {5}, 0, QmfRc::InvalidFormat, "Invalid format"},
        BadImage{"node is its own parent", 57, {1}, 0, QmfRc::InvalidFormat, "Invalid format"},
        BadImage{"value marker", 59, {0x36}, 0, QmfRc::InvalidFormat, "Invalid format"},
        BadImage{"value parent", 60, {2}, 0, QmfRc::InvalidFormat, "Invalid format"},
        BadImage{"value name index", 61, {5}, 0, QmfRc::InvalidFormat, "Invalid format"},
        BadImage{"type 4", 64, {4}, 0, QmfRc::UnknownCfgValueType, "Unknown value type"},
        BadImage{"type 5", 64, {5}, 0, QmfRc::UnknownCfgValueType, "Unknown value type"},
        BadImage{"type 0", 64, {0}, 0, QmfRc::UnknownCfgValueType, "Unknown value type"},
        BadImage{"string without NUL", 0, {}, 6, QmfRc::InvalidFormat, "Bad string"},
        BadImage{"end marker", 85, {0x84}, 0, QmfRc::InvalidImage, "Invalid image"},
        BadImage{"truncated end marker", 0, {}, 1, QmfRc::InvalidImage, "Invalid image"},
        BadImage{"truncated header", 0, {}, 50, QmfRc::InvalidImage, "Invalid image"}));

// An image of the given names with one node per entry of Nodes (name, index, parent) and one
// u32 value per entry of Values (node, name, index, value), in the order given.
Bytes ImageOf(const std::vector<std::string>& Names,
              const std::vector<std::array<uint32_t, 3>>& Nodes,
              const std::vector<std::array<uint32_t, 4>>& Values)
{
    // Starts with a zeroed header; only the magic, the counts and the name index are filled in,
    // and the rest is appended behind it.
    Bytes Image(QmfCfgImageHeadSize);
    const auto Word = [&](uint32_t Off, uint32_t Val) { QmfCfgWriteWord(&Image[Off], Val); };
    // QmfToExp writes the value in its variable length and returns the number of bytes used, which
    // sets the end of the inserted range.
    const auto Exp = [&](uint32_t Val) {
        uint8_t Buf[QmfExpMaxSize];
        Image.insert(Image.end(), Buf, Buf + QmfToExp(Buf, Val));
    };
    Word(0, QmfCfgImageMagic);
    Word(QmfCfgOffNameCount, static_cast<uint32_t>(Names.size()));
    Word(QmfCfgOffNodeCount, static_cast<uint32_t>(Nodes.size()));
    Word(QmfCfgOffValueCount, static_cast<uint32_t>(Values.size()));
    // States that the image carries no file name, so Names holds only what the test passes in.
    Word(QmfCfgOffNameIndex, QmfCfgNoNameIndex);
    Exp(QmfCfgNameMarker);
    for (const std::string& Name : Names)
        Image.insert(Image.end(), Name.c_str(), Name.c_str() + Name.size() + 1);
    Exp(QmfCfgNodeMarker);
    for (const auto& Node : Nodes) {
        for (const uint32_t Field : Node)
            Exp(Field);
        // The line number, which ends each node record; values have one as well, in front of their
        // type.
        Exp(0);
    }
    Exp(QmfCfgValueMarker);
    for (const auto& Value : Values) {
        Exp(Value[0]);
        Exp(Value[1]);
        Exp(Value[2]);
        Exp(0);
        // The type is one plain byte, unlike the variable-length fields around it.
        Image.push_back(QmfCfgU32);
        Exp(Value[3]);
    }
    Exp(QmfCfgEndMarker);
    return Image;
}

// Whatever order the records and names come in, the tree holds its elements in name and index
// order, and a record naming an element again overwrites it.
TEST(CfgImage, RecordsOutOfOrderStillMakeAnOrderedTree)
{
    // The one tree that each case below must produce, whatever the order of its names and records.
    const std::string Expected = CfgHead() +
                                 "u32 a[1]=11; u32 a[2]=22; u32 B=3;\n"
                                 "node a { u32 x=1; } node a[4] { u32 x=2; } node b { u32 x=3; }\n"
                                 "}\n";
    struct Case
    {
        const char* What;
        std::vector<std::string> Names;
        std::vector<std::array<uint32_t, 3>> Nodes;
        std::vector<std::array<uint32_t, 4>> Values;
    };
    // Nodes are numbered from 1 in record order, and values refer to these numbers. In the first
    // case a[2] is given as 99 and later as 22, and the later one wins. In the last case "a" and
    // "A" are two table entries for one name.
    const Case Cases[] = {
        {"sorted names, records out of order",
         {"a", "B", "x"},
         {{1, 0, 0}, {0, 4, 0}, {0, 0, 0}},
         {{0, 0, 2, 99},
          {0, 0, 1, 11},
          {0, 1, 0, 3},
          {0, 0, 2, 22},
          {1, 2, 0, 3},
          {2, 2, 0, 2},
          {3, 2, 0, 1}}},
        {"names out of order, records in the order of the name table",
         {"x", "B", "a"},
         {{1, 0, 0}, {2, 0, 0}, {2, 4, 0}},
         {{0, 1, 0, 3}, {0, 2, 1, 11}, {0, 2, 2, 22}, {1, 0, 0, 3}, {2, 0, 0, 1}, {3, 0, 0, 2}}},
        {"one name spelt twice",
         {"a", "A", "B", "x"},
         {{0, 0, 0}, {1, 4, 0}, {2, 0, 0}},
         {{0, 1, 2, 22}, {0, 0, 1, 11}, {0, 2, 0, 3}, {1, 3, 0, 1}, {2, 3, 0, 2}, {3, 3, 0, 3}}},
    };
    const auto TreeOf = [](CQmfCfgFile& File) {
        const std::string Text = CfgToText(File);
        // Drops everything before the first opening brace, because the header fields of ImageOf
        // differ from those of CfgHead.
        return Text.substr(Text.find("{\n"));
    };
    for (const Case& C : Cases) {
        const auto FileP = Decoded(BufOf(ImageOf(C.Names, C.Nodes, C.Values)));
        EXPECT_EQ(TreeOf(*FileP), TreeOf(*CfgFromText(Expected))) << C.What;
        // Finding the node by index and in the other case shows that lookup works on a tree filled
        // out of order.
        EXPECT_NE(FileP->Root()->GetChild("A", 4), nullptr) << C.What;
    }
}

TEST(CfgImage, EveryTruncationIsRefused)
{
    // Begins with an empty image and stops one byte short of the whole. The code depends on where
    // the cut falls, so any error will do.
    for (size_t Len = 0; Len < kSmallImage.size(); ++Len) {
        const Bytes Image(kSmallImage.begin(), kSmallImage.begin() + Len);
        EXPECT_NE(CfgErrorOf([&] { Decoded(BufOf(Image)); }).Code, 0u) << Len << " bytes";
    }
}

TEST(CfgImage, NestingBeyondTheLimitIsRefused)
{
    TQmfRef<CQmfCfgFile> FileP = new CQmfCfgFile("deep", 0, 0, 0);
    CQmfCfgNode* NodeP = FileP->Root();
    // Builds exactly as many levels below the root as are allowed, so the round trip that follows
    // tests the limit itself.
    for (uint32_t i = 0; i < QmfCfgMaxDepth; ++i)
        NodeP = NodeP->AddChild("n");
    TQmfRef<CQmfProcBuf> BufP;
    FileP->Encode(&BufP);
    EXPECT_EQ(CfgToText(*Decoded(BufP)), CfgToText(*FileP));
    NodeP->AddChild("n");
    // Encoding does not enforce the limit; one level too many is refused only when the image is
    // decoded.
    FileP->Encode(&BufP);
    const CfgError E = CfgErrorOf([&] { Decoded(BufP); });
    EXPECT_EQ(E.Code, QmfRc::InvalidFormat);
    EXPECT_EQ(E.Message, "Nesting too deep");
}

} // namespace
