// VersionInfo: this test program's own version note, and the search among notes of every kind
// of layout, well formed or not.
#include "Tavrin/VersionInfo.h"
#include "facade/ssi/VersionNote.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Tavrin::QuillmorDotNet;

// Gives this test program the version that the first test reads back as "v1.2.3 Build 40000". The
// build number is above 32767, so it would not survive being held as a signed 16-bit value.
QUILLMOR_EXECUTABLE_VERSION(1, 2, 3, 40000);

namespace {

// One note: sizes, type, name and description, each part padded to Align.
std::vector<uint8_t> Note(const std::string& Owner, uint32_t Type, std::vector<uint8_t> Desc,
                          size_t Align = 4, int NameLenDelta = 0)
{
    // NameLenDelta changes only the length written in the header, not the bytes that follow, which
    // makes notes whose sizes do not fit their contents. Padding counts from the start of the
    // note: with Align 8, "GNU" and 12 bytes of description end at 28 and are filled up to 32.
    std::vector<uint8_t> Out;
    auto Word = [&](uint32_t V) {
        const auto* P = reinterpret_cast<const uint8_t*>(&V);
        Out.insert(Out.end(), P, P + 4);
    };
    auto Pad = [&] {
        while (Out.size() % Align)
            Out.push_back(0);
    };
    Word(uint32_t(Owner.size() + 1 + NameLenDelta));
    Word(uint32_t(Desc.size()));
    Word(Type);
    Out.insert(Out.end(), Owner.begin(), Owner.end());
    Out.push_back(0);
    Pad();
    Out.insert(Out.end(), Desc.begin(), Desc.end());
    Pad();
    return Out;
}

std::vector<uint8_t> Words(uint32_t High, uint32_t Low)
{
    std::vector<uint8_t> Out(8);
    std::memcpy(Out.data(), &High, 4);
    std::memcpy(Out.data() + 4, &Low, 4);
    return Out;
}

std::vector<uint8_t> operator+(std::vector<uint8_t> A, const std::vector<uint8_t>& B)
{
    A.insert(A.end(), B.begin(), B.end());
    return A;
}

// Prints both words in decimal: 0x10002 and 0x30004 read as "65538/196612".
std::string Found(const std::vector<uint8_t>& Notes, size_t Align = 4)
{
    const auto Words = FindVersionNote(Notes.data(), Notes.size(), Align);
    return Words ? std::to_string(Words->High) + "/" + std::to_string(Words->Low) : "none";
}

TEST(VersionInfo, IsTheVersionTheProgramGaveItself)
{
    EXPECT_EQ(VersionInfo::GetVersionInfomation(), std::string("v1.2.3 Build 40000"));
}

TEST(VersionInfo, NoteIsFoundOnlyWhenWellFormedAndInBounds)
{
    const auto Good = Note("Quillmor", QuillmorVersionNoteType, Words(0x10002, 0x30004));
    const auto BuildId = Note("GNU", 3, std::vector<uint8_t>(20, 0xAB));
    EXPECT_EQ(Found(Good), "65538/196612");
    EXPECT_EQ(Found(BuildId + Good), "65538/196612");
    EXPECT_EQ(Found(Note("GNU", 5, std::vector<uint8_t>(12, 1), 8) +
                        Note("Quillmor", QuillmorVersionNoteType, Words(7, 8), 8),
                    8),
              "7/8");
    // Each of these three notes differs from a good one in a single point: the type, an owner name
    // one letter longer, or a description of 4 bytes instead of 8.
    EXPECT_EQ(Found(Note("Quillmor", 1, Words(1, 2))), "none");
    EXPECT_EQ(Found(Note("Quillmore", QuillmorVersionNoteType, Words(1, 2))), "none");
    EXPECT_EQ(Found(Note("Quillmor", QuillmorVersionNoteType, {1, 2, 3, 4})), "none");
    EXPECT_EQ(Found({}), "none");
    // Cut short anywhere, or with sizes that reach beyond the notes.
    for (size_t Len = 0; Len < Good.size(); ++Len)
        EXPECT_EQ(Found(std::vector<uint8_t>(Good.begin(), Good.begin() + Len)), "none") << Len;
    // The first note claims a name that reaches far beyond the data. The search has to give up
    // there, although a good note follows.
    EXPECT_EQ(Found(Note("GNU", 3, {}, 4, 0x7FFFFFF0) + Good), "none");
    auto Huge = BuildId;
    // Rounding this size up to a multiple of 4 in 32 bits would wrap to 0, and the note would then
    // seem to fit. Offset 4 is the description size in the header.
    const uint32_t HugeDesc = 0xFFFFFFFF;
    std::memcpy(Huge.data() + 4, &HugeDesc, 4);
    EXPECT_EQ(Found(Huge + Good), "none");
}

} // namespace
