// The simulator's system files on disk: a replacement that writes over the spare of the file
// and swaps the two, the spare kept out of every listing and removed with the file, and the
// header read alone.
#include "Interface/SsiResultCodes.h"
#include "Qmf/CQmfCfgFile.h"
#include "Qmf/CQmfCfgNode.h"
#include "Qmf/CQmfCfgValue.h"
#include "Qmf/QmfCfgFileHead.h"
#include "qmsim/SimFiles.h"
#include "qmsim/services/ssi/CSimSysFiles.h"
#include "support/FileText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Inode numbers tell whether a name leads to the same file or a new one. A failed lstat gives 0,
// so comparing two missing files would find them equal.
ino_t InodeOf(const std::string& Path)
{
    struct stat St;
    return ::lstat(Path.c_str(), &St) == 0 ? St.st_ino : 0;
}

// Uses lstat, so a dangling symbolic link counts as existing, and every lstat failure counts as
// absent.
bool Exists(const std::string& Path)
{
    struct stat St;
    return ::lstat(Path.c_str(), &St) == 0;
}

TEST(SimReplaceFile, WritesOverTheSpareAndSwapsItWithTheFile)
{
    TempDir Dir;
    const std::string Path = Dir.File("f.img"), Spare = Dir.File("f.img.spare");
    // Neither name exists yet, so there is no old content to keep under the spare's name.
    ASSERT_TRUE(SimReplaceFile(Path, Spare, "first", 5));
    EXPECT_EQ(FileText(Path), "first");
    EXPECT_FALSE(Exists(Spare)) << "a new file takes the spare's place";
    const ino_t First = InodeOf(Path);

    // The old file is moved to the spare's name, not copied there: the spare has the inode that
    // Path had before.
    ASSERT_TRUE(SimReplaceFile(Path, Spare, "second!", 7));
    EXPECT_EQ(FileText(Path), "second!");
    EXPECT_EQ(FileText(Spare), "first");
    EXPECT_EQ(InodeOf(Spare), First);

    // The third content goes into the first file's own inode, cut to its length.
    ASSERT_TRUE(SimReplaceFile(Path, Spare, "3rd", 3));
    // Before this call the spare held the five bytes "first". Writing three bytes over them
    // without cutting the file would leave "3rdst".
    EXPECT_EQ(FileText(Path), "3rd");
    EXPECT_EQ(InodeOf(Path), First);
    EXPECT_EQ(FileText(Spare), "second!");
    struct stat St;
    ASSERT_EQ(::lstat(Path.c_str(), &St), 0);
    // Only the owner may read or write the file, and this is checked on an inode that was reused,
    // not newly made.
    EXPECT_EQ(St.st_mode & 0777, 0600u);
}

// The copy goes by Used(), not up to a terminator, so zero bytes inside the image are kept.
std::string ImageOf(CQmfCfgFile& File)
{
    TQmfRef<CQmfProcBuf> BufP;
    File.Encode(&BufP);
    return std::string(reinterpret_cast<const char*>(BufP->DataP()), BufP->Used());
}

TEST(CSimSysFiles, TheSpareOfAFileIsNeitherListedNorKeptWhenTheFileGoes)
{
    TempDir Dir;
    CSimSysFiles Files(Dir.File("sysfiles"));
    TQmfRef<CQmfCfgFile> FileP(new CQmfCfgFile("note", 0, 1, 4));
    *FileP->Root()->AddValue("text") = "one";
    // Going by the swap tested above, a spare first appears with the second write. The third write
    // is then made while one already lies there.
    for (int i = 0; i < 3; ++i) {
        TQmfRef<CQmfProcBuf> ImageP;
        FileP->Encode(&ImageP);
        ASSERT_EQ(Files.Write("note", *ImageP), 0u);
    }
    EXPECT_TRUE(Exists(Files.SparePathOf("note")));
    // With the spare on disk, a listing that took it in would give two entries here and two in
    // Uids().
    EXPECT_EQ(Files.Names(), (std::vector<std::string>{"note"}));
    EXPECT_EQ(Files.Uids().size(), 1u);
    ASSERT_EQ(Files.Remove("note"), 0u);
    EXPECT_FALSE(Exists(Files.PathOf("note")));
    EXPECT_FALSE(Exists(Files.SparePathOf("note")));
    EXPECT_TRUE(Files.Names().empty());
}

TEST(CSimSysFiles, ReadHeadGivesTheHeaderWithoutCheckingTheRest)
{
    TempDir Dir;
    CSimSysFiles Files(Dir.File("sysfiles"));
    TQmfRef<CQmfCfgFile> FileP(new CQmfCfgFile("note", 0, 1, 6));
    // Version 6 and group 9 are set so that the header checks below compare against chosen values.
    FileP->SetMinWriteGroup(9);
    *FileP->Root()->AddValue("text") = "some text";
    const std::string Image = ImageOf(*FileP);
    // These images bypass Write so that a file can disagree with its own header: "other" gets the
    // bytes of "note", name included.
    std::ofstream(Files.PathOf("note"), std::ios::binary) << Image;
    std::ofstream(Files.PathOf("other"), std::ios::binary) << Image;
    // A good header in front of a body cut short.
    FileP->SetName("cut");
    const std::string Cut = ImageOf(*FileP);
    // The header names "cut", as the file does, so the four missing bytes at the end are the only
    // fault.
    std::ofstream(Files.PathOf("cut"), std::ios::binary) << Cut.substr(0, Cut.size() - 4);

    QmfCfgFileHead Head{};
    ASSERT_EQ(Files.ReadHead("note", &Head), 0u);
    EXPECT_STREQ(Head.Name, "note");
    EXPECT_EQ(Head.DataVersion, 6u);
    EXPECT_EQ(Head.MinWriteGroup, 9u);
    TQmfRef<CQmfProcBuf> ImageP;
    EXPECT_EQ(Files.Read("cut", &ImageP, &Head), SsiRc::SysFileInvalid);
    // Clears what the earlier calls left, so the name and version checked next must come from
    // ReadHead.
    Head = QmfCfgFileHead{};
    EXPECT_EQ(Files.ReadHead("cut", &Head), 0u);
    EXPECT_STREQ(Head.Name, "cut");
    EXPECT_EQ(Head.DataVersion, 6u);
    // The header is still handed out on a name mismatch. Head held "cut" before, so "note" was
    // filled in by this call.
    EXPECT_EQ(Files.ReadHead("other", &Head), SsiRc::FileNameSkew);
    EXPECT_STREQ(Head.Name, "note");
    EXPECT_EQ(Files.ReadHead("missing", &Head), SsiRc::FileNotFound);
    // A malformed name has its own code, distinct from that of a well-formed name with no file.
    EXPECT_EQ(Files.ReadHead("a b", &Head), SsiRc::InvalidName);
    std::ofstream(Files.PathOf("junk"), std::ios::binary) << "not an image";
    EXPECT_EQ(Files.ReadHead("junk", &Head), SsiRc::SysFileInvalid);
}

// A large image is read once and served from memory while the file stays as it was; a write of
// the simulator's own or a change from outside is read anew.
TEST(CSimSysFiles, LargeImagesAreServedFromMemoryWhileTheFileStaysTheSame)
{
    TempDir Dir;
    CSimSysFiles Files(Dir.File("sysfiles"));
    // The bulk value alone has CacheMinSize bytes, so the encoded image, with its names and text
    // added, is above that size.
    auto Big = [](const char* TextP) {
        TQmfRef<CQmfCfgFile> FileP(new CQmfCfgFile("big", 0, 1, 0));
        const std::vector<uint8_t> Bulk(CSimSysFiles::CacheMinSize, 0x5A);
        FileP->Root()->AddValue("bulk")->Set(Bulk.data(), uint32_t(Bulk.size()));
        *FileP->Root()->AddValue("text") = TextP;
        TQmfRef<CQmfProcBuf> ImageP;
        FileP->Encode(&ImageP);
        return ImageP;
    };
    // Decodes into a nameless file and returns a copy of the text, because the decoded file goes
    // away on return. The image must contain a "text" value.
    auto TextOf = [](const TQmfRef<CQmfProcBuf>& ImageP) {
        TQmfRef<CQmfCfgFile> FileP(new CQmfCfgFile(nullptr, 0, 0, 0));
        FileP->Decode(ImageP);
        const char* TextP = nullptr;
        FileP->Root()->GetValue("text")->Get(&TextP);
        return std::string(TextP ? TextP : "");
    };
    ASSERT_EQ(Files.Write("big", *Big("one")), 0u);
    TQmfRef<CQmfProcBuf> FirstP, SecondP, ThirdP, FourthP;
    QmfCfgFileHead Head{};
    ASSERT_EQ(Files.Read("big", &FirstP, &Head), 0u);
    ASSERT_EQ(Files.Read("big", &SecondP, &Head), 0u);
    // The same buffer object comes back, which shows that the second read built no new one.
    EXPECT_EQ(FirstP.Get(), SecondP.Get());
    EXPECT_STREQ(Head.Name, "big");

    ASSERT_EQ(Files.Write("big", *Big("two")), 0u);
    ASSERT_EQ(Files.Read("big", &ThirdP, &Head), 0u);
    // FirstP still holds the old buffer, so its address cannot be reused and differing pointers do
    // mean a new image.
    EXPECT_NE(ThirdP.Get(), FirstP.Get());
    EXPECT_EQ(TextOf(ThirdP), "two");

    // Written from outside, in a file of its own.
    const TQmfRef<CQmfProcBuf> OutsideP = Big("three, from outside");
    {
        // The inner block closes the stream, so all bytes are written out before the rename.
        std::ofstream Out(Files.PathOf("big") + ".new", std::ios::binary);
        Out.write(reinterpret_cast<const char*>(OutsideP->DataP()), OutsideP->Used());
    }
    // The rename puts a different file under the name without any call to Files, so the next read
    // has to notice the change by itself.
    ASSERT_EQ(::rename((Files.PathOf("big") + ".new").c_str(), Files.PathOf("big").c_str()), 0);
    ASSERT_EQ(Files.Read("big", &FourthP, &Head), 0u);
    EXPECT_EQ(TextOf(FourthP), "three, from outside");
    ASSERT_EQ(Files.Remove("big"), 0u);
    // FourthP still refers to the image, yet a removed file must not be served from memory.
    EXPECT_EQ(Files.Read("big", &FourthP, &Head), SsiRc::FileNotFound);
}

} // namespace
