// Log storage over ordinary files: names confined to the root, owner-only files, and a log
// written and read through it.
#include "Qmf/CQmfDiskFilesystem.h"
#include "Qmf/CQmfLogFile.h"
#include "support/CCollectingReader.h"
#include "support/LogFileKit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace {

// Runs a file-system object rooted in a temporary directory, and checks its effects through plain
// POSIX calls and streams as well as through its own results. Each test gets a fresh fixture, so
// names such as "events" or "data" do not carry over between tests. The file-system objects are
// locals of the test bodies and so are destroyed before the fixture's directory member. The last
// test puts a log file and a reader on top of the same storage, so the log's layout and numbering
// are exercised on real files.
class DiskFs : public testing::Test
{
protected:
    TempDir m_Dir;
};

TEST_F(DiskFs, CreatesOwnerOnlyFilesOfTheSizeAsked)
{
    // With the mask cleared, the 0600 seen below has to come from the mode Create itself sets; a
    // usual mask such as 077 would hide a wider one. The old mask is put back before the first
    // ASSERT, since an early return would otherwise leave it cleared for later tests.
    const mode_t Old = ::umask(0);
    // The test makes neither "logs" nor "nested", so the root is given as a path that does not
    // exist yet.
    CQmfDiskFilesystem Fs(m_Dir.File("logs/nested").c_str());
    TQmfRef<CQmfFile> FileP = Fs.Create("events", 1000);
    ::umask(Old);
    ASSERT_TRUE(Fs.IsOpen());
    ASSERT_TRUE(FileP);
    EXPECT_EQ(FileP->Size(), 1000u);
    struct stat St;
    ASSERT_EQ(::stat(m_Dir.File("logs/nested/events").c_str(), &St), 0);
    EXPECT_EQ(St.st_mode & 0777, 0600u);
    EXPECT_EQ(St.st_size, 1000);

    // An existing file of that name is emptied, resized and made owner-only as well.
    ASSERT_EQ(::chmod(m_Dir.File("logs/nested/events").c_str(), 0644), 0);
    // Shrinking from 1000 to 64 bytes shows that the old length does not survive, and the 0644 set
    // just before shows that the mode is set on existing files too.
    FileP = Fs.Create("events", 64);
    ASSERT_TRUE(FileP);
    ASSERT_EQ(::stat(m_Dir.File("logs/nested/events").c_str(), &St), 0);
    EXPECT_EQ(St.st_mode & 0777, 0600u);
    EXPECT_EQ(St.st_size, 64);
}

TEST_F(DiskFs, ReadsWritesAndRemoves)
{
    CQmfDiskFilesystem Fs(m_Dir.Path().c_str());
    EXPECT_FALSE(Fs.Open("data", CQmfFilesystem::ReadWrite));
    TQmfRef<CQmfFile> FileP = Fs.Create("data", 8);
    ASSERT_TRUE(FileP);
    // Writing 4 bytes at offset 6 of an 8-byte file ends at 10. Bytes 0 to 5 keep the zeros that
    // Create left.
    ASSERT_TRUE(FileP->Seek(6));
    EXPECT_TRUE(FileP->Write("abcd", 4)); // extends the file
    EXPECT_EQ(FileP->Size(), 10u);

    TQmfRef<CQmfFile> ReadP = Fs.Open("data", CQmfFilesystem::ReadOnly);
    ASSERT_TRUE(ReadP);
    EXPECT_EQ(ReadP->Size(), 10u);
    char Buf[16] = {};
    ASSERT_TRUE(ReadP->Seek(4));
    EXPECT_EQ(ReadP->Read(Buf, sizeof Buf), 6u); // short at the end
    // The length is given explicitly because the expected bytes begin with two NULs, at offsets 4
    // and 5, where a plain C string would end.
    EXPECT_EQ(std::string(Buf, 6), std::string("\0\0abcd", 6));
    EXPECT_FALSE(ReadP->Write("x", 1)); // opened for reading only
    EXPECT_FALSE(Fs.Open("data", static_cast<CQmfFilesystem::FileMode>(7)));

    EXPECT_TRUE(Fs.Remove("data"));
    // The name is gone after the first removal even though FileP and ReadP are still held, so a
    // second one fails.
    EXPECT_FALSE(Fs.Remove("data"));
    EXPECT_FALSE(Fs.Open("data", CQmfFilesystem::ReadOnly));
}

TEST_F(DiskFs, NamesCannotReachOutsideTheRoot)
{
    const std::string Root = m_Dir.File("root");
    // This comes before the link and the subdirectory are made, because both need the root
    // directory to exist.
    CQmfDiskFilesystem Fs(Root.c_str());
    {
        std::ofstream(m_Dir.File("outside")) << "secret";
    }
    ASSERT_EQ(::symlink(m_Dir.File("outside").c_str(), (Root + "/link").c_str()), 0);
    ASSERT_EQ(::mkdir((Root + "/sub").c_str(), 0700), 0);

    // A name has to be a single component: "sub/x" is refused although "sub" lies inside the root,
    // and so is a trailing slash.
    for (const char* NameP : {"", ".", "..", "../outside", "/tmp/x", "sub/x", "a/"}) {
        EXPECT_FALSE(Fs.Open(NameP, CQmfFilesystem::ReadOnly)) << NameP;
        EXPECT_FALSE(Fs.Create(NameP, 16)) << NameP;
        EXPECT_FALSE(Fs.Remove(NameP)) << NameP;
    }
    // A link is not followed: no open or create through it; removing drops the link only.
    EXPECT_FALSE(Fs.Open("link", CQmfFilesystem::ReadWrite));
    EXPECT_FALSE(Fs.Create("link", 16));
    EXPECT_FALSE(Fs.Open("sub", CQmfFilesystem::ReadOnly)); // not a regular file
    EXPECT_FALSE(Fs.Open(nullptr, CQmfFilesystem::ReadOnly));
    // 256 characters is one more than the usual file name limit of 255.
    EXPECT_FALSE(Fs.Create(std::string(256, 'n').c_str(), 16));
    EXPECT_TRUE(Fs.Create("..hidden..", 16)); // dots inside a name are fine

    EXPECT_TRUE(Fs.Remove("link"));
    // Unchanged content shows both that the refused Create did not empty the link's target and
    // that Remove did not delete it.
    std::ifstream Outside(m_Dir.File("outside"));
    std::string Content;
    Outside >> Content;
    EXPECT_EQ(Content, "secret");
}

TEST_F(DiskFs, UnopenableRootRefusesEverything)
{
    {
        std::ofstream(m_Dir.File("plain")) << "x";
    }
    CQmfDiskFilesystem Fs(m_Dir.File("plain").c_str()); // a file, not a directory
    EXPECT_FALSE(Fs.IsOpen());
    EXPECT_FALSE(Fs.Create("events", 16));
    CQmfDiskFilesystem None(nullptr);
    EXPECT_FALSE(None.IsOpen());
}

TEST_F(DiskFs, LogWrittenAndReopenedContinuesItsSequence)
{
    CQmfDiskFilesystem Fs(m_Dir.Path().c_str());
    {
        CQmfLogFile File("events", &Fs, nullptr, 8, "ab");
        ASSERT_TRUE(File.IsUsable());
        // Ten records go into a log of eight, so the numbers 8 and 9 take the places of 0 and 1.
        for (int n = 0; n < 10; ++n)
            WriteText(File, "line " + std::to_string(n));
    }
    struct stat St;
    ASSERT_EQ(::stat(m_Dir.File("events").c_str(), &St), 0);
    // 32 bytes come first, then 256 for each of the 8 records: 2080 in all, however many were
    // written.
    EXPECT_EQ(St.st_size, 32 + 8 * 256);

    // The size of 4 asked for here has no effect on an existing log, which keeps its 8.
    CQmfLogFile File("events", &Fs, nullptr, 4, "");
    ASSERT_TRUE(File.IsUsable());
    EXPECT_EQ(File.Head().Size, 8u);
    WriteText(File, "line 10");

    CCollectingReader Reader(&Fs, "events");
    EXPECT_EQ(Reader.GetNextSeqN(), 11u);
    ASSERT_TRUE(Reader.SetPosition(10));
    // Reading back from 10 stops after 8 records although 100 are allowed: 10 down to 3 are held,
    // the rest overwritten.
    EXPECT_EQ(Reader.GetReverse(100), 8u);
    ASSERT_EQ(Reader.Records.size(), 8u);
    EXPECT_EQ(Reader.Records.front().Text(), "line 10");
    EXPECT_EQ(Reader.Records.back().SeqN, 3u);
    EXPECT_EQ(Reader.Records.back().Text(), "line 3");
}

} // namespace
