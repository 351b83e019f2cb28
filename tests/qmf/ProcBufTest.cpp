// Process buffers in the heap and in named shared memory, Append, and segments on them.
#include "Qmf/CQmfProcBuf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A name no other test or run uses; removed again by the fixture.
class NamedBuf : public testing::Test
{
protected:
    // Joins process id, test name and tag, so the tag must differ between names within one test.
    // The name is recorded before anything is created under it, so a failed assertion later on
    // still leaves it to TearDown.
    std::string Unique(const char* TagP)
    {
        std::string Name = std::string("qmtest_") + std::to_string(getpid()) + "_" +
                           testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                           TagP;
        m_Names.push_back(Name);
        return Name;
    }
    // Runs after a fatal assertion too. Some names were never created or went with their creator,
    // so Remove must cope with a missing one.
    void TearDown() override
    {
        for (const auto& Name : m_Names)
            CQmfProcBuf::Remove(Name.c_str());
    }
    std::vector<std::string> m_Names;
};

TEST(CQmfProcBuf, HeapBufferLayout)
{
    TQmfRef<CQmfProcBuf> BufP = CQmfProcBuf::Create(8);
    ASSERT_TRUE(BufP != nullptr);
    EXPECT_EQ(BufP->Type(), CQmfProcBuf::Heap);
    EXPECT_EQ(BufP->Size(), 8u);
    // A new buffer counts as full. Code that wants to append has to call Used(0) first.
    EXPECT_EQ(BufP->Used(), 8u);
    EXPECT_STREQ(BufP->HeadP()->Name, "");
    // The head takes 40 bytes: Size and Used with 4 each, then 32 for the name and its terminator.
    EXPECT_EQ(BufP->DataP(), reinterpret_cast<uint8_t*>(BufP->HeadP()) + 40);
}

// A large heap buffer's memory serves a later one of about the size again, read as zeros.
TEST(CQmfProcBuf, LargeHeapBuffersReuseTheMemoryOfReleasedOnes)
{
    uint8_t* FirstP;
    {
        TQmfRef<CQmfProcBuf> BufP = CQmfProcBuf::Create(100000);
        // Kept as an address to compare with; the buffer itself is released at the end of the
        // scope.
        FirstP = BufP->DataP();
        // Non-zero bytes, so that the later check for zeros proves the reused memory was cleared.
        std::memset(FirstP, 0xAB, BufP->Size());
    }
    // 120000 bytes fall in the same size class as 100000, so the released memory fits, while Size
    // reports the new request.
    TQmfRef<CQmfProcBuf> AgainP = CQmfProcBuf::Create(120000);
    ASSERT_TRUE(AgainP != nullptr);
    EXPECT_EQ(AgainP->DataP(), FirstP);
    EXPECT_EQ(AgainP->Size(), 120000u);
    EXPECT_EQ(AgainP->Used(), 120000u);
    EXPECT_STREQ(AgainP->HeadP()->Name, "");
    const std::vector<uint8_t> Zeros(AgainP->Size(), 0);
    EXPECT_EQ(std::memcmp(AgainP->DataP(), Zeros.data(), Zeros.size()), 0);
    // One of another size class does not take it.
    TQmfRef<CQmfProcBuf> LargerP = CQmfProcBuf::Create(300000);
    EXPECT_NE(LargerP->DataP(), FirstP);
}

TEST(CQmfProcBuf, AppendAlignsAndNeverFillsTheLastByte)
{
    TQmfRef<CQmfProcBuf> BufP = CQmfProcBuf::Create(8);
    BufP->Used(0);
    const char Bytes[] = "abcdefgh";
    // Three bytes at alignment 4 go to offset 0, and Used is rounded up to 4.
    EXPECT_EQ(BufP->Append(Bytes, 3, 4), 0u);
    EXPECT_EQ(BufP->Used(), 4u);
    // Rounded up, this would bring Used to 8, the full Size, so it is refused and Used stays as it
    // was.
    EXPECT_EQ(BufP->Append(Bytes, 3, 4), CQmfProcBuf::NoRoom);
    EXPECT_EQ(BufP->Used(), 4u);
    // Append returns the offset of the placed bytes, which is the old Used. The new Used of 6 is
    // still below 8.
    EXPECT_EQ(BufP->Append(Bytes + 3, 2, 1), 4u);
    EXPECT_EQ(BufP->Used(), 6u);
    EXPECT_EQ(std::memcmp(BufP->DataP(), "abc", 3), 0);
    EXPECT_EQ(std::memcmp(BufP->DataP() + 4, "de", 2), 0);
    EXPECT_EQ(BufP->Append(Bytes, 1, 0), 6u); // Align 0 places it unaligned
    // Used is now 7, and one more byte would reach Size.
    EXPECT_EQ(BufP->Append(Bytes, 1, 1), CQmfProcBuf::NoRoom);

    TQmfRef<CQmfProcBuf> EmptyP = CQmfProcBuf::Create(0);
    EmptyP->Used(0);
    // Even an append of nothing needs Used to stay below Size, which a buffer of size 0 cannot
    // offer.
    EXPECT_EQ(EmptyP->Append(Bytes, 0, 1), CQmfProcBuf::NoRoom);
}

TEST_F(NamedBuf, CreateOpenShareTheMemory)
{
    std::string Name = Unique("share");
    TQmfRef<CQmfProcBuf> CreatedP = CQmfProcBuf::Create(Name.c_str(), 100);
    ASSERT_TRUE(CreatedP != nullptr);
    EXPECT_EQ(CreatedP->Type(), CQmfProcBuf::SharedCreated);
    EXPECT_EQ(CreatedP->Size(), 100u);
    EXPECT_EQ(CreatedP->Used(), 100u);
    for (uint32_t i = 0; i < 100; ++i)
        ASSERT_EQ(CreatedP->DataP()[i], 0) << i;
    // The head keeps 31 characters of the name, while the section is found under the full one, as
    // the stat below shows.
    EXPECT_EQ(std::string(CreatedP->HeadP()->Name), Name.substr(0, 31));

    struct stat Info;
    ASSERT_EQ(stat(("/dev/shm/" + Name).c_str(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 0777, 0600u);
    // 100 data bytes behind the 40-byte head.
    EXPECT_EQ(Info.st_size, 140);

    // Used lives in the shared head, so a value set through one mapping is seen through the other.
    CreatedP->Used(10);
    TQmfRef<CQmfProcBuf> OpenedP = CQmfProcBuf::Open(Name.c_str());
    ASSERT_TRUE(OpenedP != nullptr);
    EXPECT_EQ(OpenedP->Type(), CQmfProcBuf::SharedOpened);
    EXPECT_EQ(OpenedP->Size(), 100u);
    EXPECT_EQ(OpenedP->Used(), 10u);
    std::memcpy(CreatedP->DataP(), "hello", 5);
    EXPECT_EQ(std::memcmp(OpenedP->DataP(), "hello", 5), 0);

    // The name is taken; it goes with its creator, while the opener keeps its mapping.
    EXPECT_TRUE(CQmfProcBuf::Create(Name.c_str(), 100) == nullptr);
    // Releases the creator's last reference, and the name goes with it. Memory already mapped
    // outlives the name, so OpenedP stays readable.
    CreatedP = static_cast<CQmfProcBuf*>(nullptr);
    EXPECT_TRUE(CQmfProcBuf::Open(Name.c_str()) == nullptr);
    EXPECT_EQ(std::memcmp(OpenedP->DataP(), "hello", 5), 0);
}

TEST_F(NamedBuf, NamesMapToDistinctPlatformNames)
{
    // A shared memory name cannot hold a slash, so it has to be written differently. A name that
    // already contains %2F must not then land on the same section. The sizes 4, 8 and 16 tell
    // which section was opened.
    std::string Slash = Unique("a/b");
    std::string Escaped = Unique("a%2Fb");
    std::string Long = Unique(std::string(60, 'x').c_str());
    TQmfRef<CQmfProcBuf> SlashP = CQmfProcBuf::Create(Slash.c_str(), 4);
    TQmfRef<CQmfProcBuf> EscapedP = CQmfProcBuf::Create(Escaped.c_str(), 8);
    TQmfRef<CQmfProcBuf> LongP = CQmfProcBuf::Create(Long.c_str(), 16);
    ASSERT_TRUE(SlashP != nullptr && EscapedP != nullptr && LongP != nullptr);
    EXPECT_EQ(CQmfProcBuf::Open(Slash.c_str())->Size(), 4u);
    EXPECT_EQ(CQmfProcBuf::Open(Escaped.c_str())->Size(), 8u);
    EXPECT_EQ(CQmfProcBuf::Open(Long.c_str())->Size(), 16u);
    EXPECT_EQ(std::strlen(LongP->HeadP()->Name), 31u);

    EXPECT_TRUE(CQmfProcBuf::Create("", 4) == nullptr);
    EXPECT_TRUE(CQmfProcBuf::Create(nullptr, 4) == nullptr);
    // Linux limits such a name to 255 characters.
    EXPECT_TRUE(CQmfProcBuf::Create(std::string(300, 'y').c_str(), 4) == nullptr);
    EXPECT_TRUE(CQmfProcBuf::Open(Unique("missing").c_str()) == nullptr);
}

TEST_F(NamedBuf, OpenRefusesHeaderThatDoesNotFitItsSection)
{
    // SectionSize is the real length; Size and Used are what the head claims. A section of 48
    // holds 8 data bytes, so 9 in either field is too much, and 20 cannot hold the head at all. In
    // "huge", 0xFFFFFFF0 + 40 wraps to 24 in 32 bits and would seem to fit, so the check must not
    // add in that width.
    struct Case
    {
        const char* TagP;
        off_t SectionSize;
        uint32_t Size, Used;
        bool Opens;
    } Cases[] = {{"fits", 48, 8, 8, true},
                 {"short", 20, 0, 0, false},
                 {"big", 48, 9, 0, false},
                 {"overused", 48, 8, 9, false},
                 {"huge", 48, 0xFFFFFFF0, 0, false}};
    for (const Case& C : Cases) {
        std::string Name = Unique(C.TagP);
        // The section is made by hand to give it heads that contradict its length.
        int Fd = shm_open(("/" + Name).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(Fd, 0);
        ASSERT_EQ(ftruncate(Fd, C.SectionSize), 0);
        if (C.SectionSize >= 40) {
            // Size and Used are the first two words of the head, in this order.
            uint32_t Head[2] = {C.Size, C.Used};
            ASSERT_EQ(pwrite(Fd, Head, sizeof Head, 0), ssize_t(sizeof Head));
        }
        close(Fd);
        EXPECT_EQ(CQmfProcBuf::Open(Name.c_str()) != nullptr, C.Opens) << C.TagP;
    }
}

TEST(CQmfProcSeg, WindowOnBuffer)
{
    TQmfRef<CQmfProcBuf> BufP = CQmfProcBuf::Create(32);
    TQmfRef<CQmfProcSeg> SegP(new CQmfProcSeg(BufP, 8, 16));
    EXPECT_EQ(SegP->DataP(), BufP->DataP() + 8);
    EXPECT_EQ(SegP->Size(), 16u);
    // The segment holds its own reference, so the buffer outlives BufP's owner for as long as a
    // segment uses it.
    EXPECT_EQ(BufP->RefCount(), 2u);
    SegP = static_cast<CQmfProcSeg*>(nullptr);
    EXPECT_EQ(BufP->RefCount(), 1u);
}

TEST(CQmfProcBufDeathTest, UsedBeyondSizeAndWindowOutside)
{
    TQmfRef<CQmfProcBuf> BufP = CQmfProcBuf::Create(8);
    // A death test matches stderr, so the child sends its stdout there as well. The statement runs
    // in a child process and leaves this BufP unchanged.
    EXPECT_DEATH(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            BufP->Used(9);
        },
        "NewUsed <= Size\\(\\)");
    // A window of 5 bytes at offset 4 ends at 9, past the buffer's 8.
    EXPECT_DEATH(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            CQmfProcSeg Seg(BufP, 4, 5);
        },
        "failed for");
}

} // namespace
