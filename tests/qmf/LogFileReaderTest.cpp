// Reading log files forward and backward, following a live writer, and refusing hostile files.
#include "Qmf/CQmfLogFile.h"
#include "support/CCollectingReader.h"
#include "support/CMemFilesystem.h"
#include "support/LogFileKit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>

namespace {

// Reads records by sequence number from a ring file while a writer works on the same in-memory
// storage. SetPosition picks a kept record, GetForward and GetReverse deliver into the collecting
// reader's Records, and the position then stands where the next call goes on. The shared fixture
// writes ten records into eight slots, so the window is 2 to 9 and both of its edges can be
// tested. Later tests give the reader files that are cut, lack text terminators, grow during
// reading or hold random bytes, where it must stay within what the file really holds.
const std::string LogName = "events";

std::string NumberedRecord(uint32_t n)
{
    return "record " + std::to_string(n);
}

std::vector<uint32_t> Range(uint32_t From, uint32_t To, int Step = 1)
{
    std::vector<uint32_t> Out;
    // To is left out, and the loop ends only on equality, so Step has to land on it exactly:
    // Range(9, 1, -1) gives 9 down to 2.
    for (uint32_t n = From; n != To; n += Step)
        Out.push_back(n);
    return Out;
}

// Ten records written into eight slots: records 2 to 9 are kept.
class WrappedLog : public testing::Test
{
protected:
    void SetUp() override
    {
        for (uint32_t n = 0; n < 10; ++n)
            WriteText(m_File, NumberedRecord(n));
    }

    // The storage is declared first because the log and the reader keep using it: it is built
    // before them and destroyed after them. The log comes next, since it creates the file that the
    // reader opens.
    CMemFilesystem m_Fs;
    CQmfLogFile m_File{LogName.c_str(), &m_Fs, nullptr, 8, "ab"};
    // Constructed before SetUp writes anything, so the tests also show that the reader picks up
    // records added after it was opened.
    CCollectingReader m_Reader{&m_Fs, LogName.c_str()};
};

TEST_F(WrappedLog, ReportsTheHeader)
{
    EXPECT_TRUE(m_Reader.IsUsable());
    EXPECT_EQ(m_Reader.GetNextSeqN(), 10u);
    EXPECT_EQ(m_Reader.GetEntryCount(), 8u);
    EXPECT_EQ(m_Reader.GetOldestSeqN(), 2u);
    EXPECT_EQ(std::string(m_Reader.Head().KeyTypes, 2), "ab");
}

TEST_F(WrappedLog, PositionsOnlyOnKeptRecords)
{
    EXPECT_FALSE(m_Reader.SetPosition(1));
    EXPECT_FALSE(m_Reader.SetPosition(10));
    // A refused position leaves the old one in place.
    EXPECT_EQ(m_Reader.Position(), 0u);
    EXPECT_TRUE(m_Reader.SetPosition(2));
    EXPECT_TRUE(m_Reader.SetPosition(9));
    EXPECT_EQ(m_Reader.Position(), 9u);
}

TEST_F(WrappedLog, ForwardDeliversUpToTheNewestAndThenWhatIsWrittenLater)
{
    EXPECT_EQ(m_Reader.GetForward(5), 0u); // position 0 is no longer kept
    ASSERT_TRUE(m_Reader.SetPosition(2));
    EXPECT_EQ(m_Reader.GetForward(3), 3u);
    // Records 2 to 4 are already delivered, so 5 to 9 remain and the request for 100 ends at the
    // newest.
    EXPECT_EQ(m_Reader.GetForward(100), 5u);
    EXPECT_EQ(m_Reader.SeqNs(), Range(2, 10));
    for (const auto& R : m_Reader.Records)
        EXPECT_EQ(R.Text(), NumberedRecord(R.SeqN));
    EXPECT_EQ(m_Reader.GetForward(100), 0u);

    WriteText(m_File, NumberedRecord(10));
    // Reading to the end left the position at 10, one past the newest, so the new record is
    // delivered without another SetPosition.
    EXPECT_EQ(m_Reader.GetForward(100), 1u);
    EXPECT_EQ(m_Reader.Records.back().SeqN, 10u);
    EXPECT_EQ(m_Reader.Records.back().Text(), "record 10");
}

TEST_F(WrappedLog, ForwardStopsWhenTheWriterOverranThePosition)
{
    ASSERT_TRUE(m_Reader.SetPosition(3));
    for (uint32_t n = 10; n < 12; ++n)
        WriteText(m_File, NumberedRecord(n)); // record 3 is overwritten
    // Twelve records written make 4 the oldest. The reader does not jump from 3 to 4 by itself;
    // the caller has to set a new position.
    EXPECT_EQ(m_Reader.GetForward(100), 0u);
    EXPECT_TRUE(m_Reader.Records.empty());
}

TEST_F(WrappedLog, ReverseDeliversDownToTheOldestIncluded)
{
    ASSERT_TRUE(m_Reader.SetPosition(9));
    EXPECT_EQ(m_Reader.GetReverse(3), 3u);
    // The first call took 9, 8 and 7, which leaves 6 down to 2.
    EXPECT_EQ(m_Reader.GetReverse(100), 5u);
    EXPECT_EQ(m_Reader.SeqNs(), Range(9, 1, -1));
    for (const auto& R : m_Reader.Records)
        EXPECT_EQ(R.Text(), NumberedRecord(R.SeqN));
    // After the oldest record has been delivered, a further call must not deliver it again.
    EXPECT_EQ(m_Reader.GetReverse(100), 0u);
}

class ReverseAtOldest : public testing::TestWithParam<uint32_t>
{
};

// The lower edge of a reverse read: the oldest record is included, and the read stops there
// whether the count is met exactly or is far larger.
TEST_P(ReverseAtOldest, DeliversThatOneRecord)
{
    CMemFilesystem Fs;
    CQmfLogFile File(LogName.c_str(), &Fs, nullptr, 8, "");
    for (uint32_t n = 0; n < 10; ++n)
        WriteText(File, NumberedRecord(n));
    CCollectingReader Reader(&Fs, LogName.c_str());
    ASSERT_TRUE(Reader.SetPosition(2));
    EXPECT_EQ(Reader.GetReverse(GetParam()), 1u);
    ASSERT_EQ(Reader.SeqNs(), std::vector<uint32_t>{2});
    EXPECT_EQ(Reader.Records[0].Text(), "record 2");
}

INSTANTIATE_TEST_SUITE_P(Counts, ReverseAtOldest, testing::Values(1u, 2u, 100u));

TEST(CQmfLogFileReader, WithoutAFileReadsNothing)
{
    CMemFilesystem Fs;
    CCollectingReader Missing(&Fs, "missing");
    CCollectingReader NoFs(nullptr, LogName.c_str());
    // A missing file and a missing filesystem must look the same to a caller, so both readers go
    // through the same checks.
    for (CCollectingReader* ReaderP : {&Missing, &NoFs}) {
        EXPECT_FALSE(ReaderP->IsUsable());
        // This value means that no header could be read; an empty but valid log gives 0 instead.
        EXPECT_EQ(ReaderP->GetNextSeqN(), 0xFFFFFFFFu);
        EXPECT_EQ(ReaderP->GetEntryCount(), 0u);
        EXPECT_FALSE(ReaderP->SetPosition(0));
        EXPECT_EQ(ReaderP->GetForward(1), 0u);
        EXPECT_EQ(ReaderP->GetReverse(1), 0u);
    }
}

TEST(CQmfLogFileReader, RefusesHeadersThatClaimMoreThanTheFileHolds)
{
    CMemFilesystem Fs;
    {
        CQmfLogFile File(LogName.c_str(), &Fs, nullptr, 8, "");
        for (uint32_t n = 0; n < 8; ++n)
            WriteText(File, NumberedRecord(n));
    }
    auto Bytes = Fs.Bytes(LogName);
    // Three slots make 800 bytes, while the header still claims eight slots, or 2080 bytes.
    Bytes.resize(32 + 3 * 256); // a valid header over a cut file
    Fs.Put("cut", Bytes);
    // One byte short of the 32-byte header.
    Fs.Put("tiny", std::vector<uint8_t>(Bytes.begin(), Bytes.begin() + 31));
    for (const char* FileP : {"cut", "tiny"}) {
        CCollectingReader Reader(&Fs, FileP);
        EXPECT_FALSE(Reader.IsUsable()) << FileP;
        // Record 7 lies in the window the header claims, so only the check against the file size
        // can refuse it.
        EXPECT_FALSE(Reader.SetPosition(7)) << FileP;
        EXPECT_EQ(Reader.GetForward(10), 0u) << FileP;
    }
}

TEST(CQmfLogFileReader, DeliversRecordsWithoutTerminatorCutWithinTheRecord)
{
    CMemFilesystem Fs;
    {
        CQmfLogFile File(LogName.c_str(), &Fs, nullptr, 2, "");
        WriteText(File, "short");
    }
    const std::vector<uint8_t> Garbage(256, 'A');
    // Overwrites the whole slot, including the place of the terminating zero, while the header
    // still counts the record as valid.
    Fs.Poke(LogName, QmfLogSlotOffset(0), Garbage.data(), 256);
    CCollectingReader Reader(&Fs, LogName.c_str());
    ASSERT_TRUE(Reader.SetPosition(0));
    ASSERT_EQ(Reader.GetForward(1), 1u);
    // The text starts 22 bytes into the slot, which leaves 234 bytes; the last is needed for a
    // zero, so 233 characters remain.
    EXPECT_EQ(Reader.Records[0].Text(), std::string(233, 'A'));
    EXPECT_EQ(std::strlen(Reader.Records[0].Row.Text), 233u);
}

TEST(CQmfLogFileReader, FollowsALiveWriter)
{
    constexpr uint32_t Total = 600;
    CMemFilesystem Fs;
    // With more slots than records the writer cannot overtake the reader, so every record has to
    // arrive and in order.
    CQmfLogFile File(LogName.c_str(), &Fs, nullptr, 1024, "");
    CCollectingReader Reader(&Fs, LogName.c_str());
    std::thread Writer([&] {
        for (uint32_t n = 0; n < Total; ++n)
            WriteText(File, NumberedRecord(n));
    });
    Reader.Follow(Total, 50, std::chrono::seconds(20));
    // Joined before the assertions, because a failed ASSERT returns at once and destroying a
    // thread that is still joinable ends the program.
    Writer.join();
    ASSERT_EQ(Reader.Records.size(), Total);
    for (uint32_t n = 0; n < Total; ++n) {
        ASSERT_EQ(Reader.Records[n].SeqN, n);
        ASSERT_EQ(Reader.Records[n].Text(), NumberedRecord(n));
    }
}

// Files of random bytes, half of them behind a header with a correct sum and random fields:
// reading and reopening them for writing stays within the file and never delivers a record
// that the header does not hold.
TEST(CQmfLogFileReader, ArbitraryFilesAreReadWithinTheirBounds)
{
    // The fixed seed makes a failing round repeat on the next run.
    std::mt19937 Gen(20240611);
    int Usable = 0;
    for (int Round = 0; Round < 400; ++Round) {
        CMemFilesystem Fs;
        std::vector<uint8_t> Bytes(Gen() % 3000);
        for (auto& B : Bytes)
            B = static_cast<uint8_t>(Gen());
        if (Bytes.size() >= sizeof(QmfLogHead) && Gen() % 2) {
            QmfLogHead Head;
            // Half of the sizes are 1 to 16, which can fit the file, and the rest are arbitrary.
            // The | 1 rules out zero, since Size is a divisor below.
            Head.Init(static_cast<uint32_t>(Gen() % 2 ? Gen() % 16 + 1 : Gen() | 1), "ab");
            // Added in 64 bits, because a Size of 0xFFFFFFFF plus one would wrap to zero and the
            // modulo would divide by it.
            Head.EntryCount = static_cast<uint32_t>(Gen() % (uint64_t(Head.Size) + 1));
            Head.Next = static_cast<uint32_t>(Gen() % Head.Size);
            // One header in four gets an arbitrary number, so values near the 32-bit limit can
            // occur too.
            Head.NextSeqN = static_cast<uint32_t>(Gen() % 4 ? Gen() % 40 : Gen());
            // Has to follow the last field change, or the sum would not match and the header would
            // be refused before its fields mattered.
            Head.SetSum();
            std::memcpy(Bytes.data(), &Head, sizeof Head);
        }
        const uint32_t FileSize = static_cast<uint32_t>(Bytes.size());
        Fs.Put(LogName, Bytes);

        CCollectingReader Reader(&Fs, LogName.c_str());
        if (Reader.IsUsable()) {
            ++Usable;
            const QmfLogHead Head = Reader.Head();
            ASSERT_TRUE(Head.FitsIn(FileSize));
            // The newest kept record must be a valid position; only a log without entries has
            // none.
            ASSERT_TRUE(Reader.SetPosition(Head.NextSeqN - 1) || Head.EntryCount == 0);
            Reader.GetReverse(Gen() % 40);
            if (Reader.SetPosition(Head.OldestSeqN())) Reader.GetForward(Gen() % 40);
            for (const auto& R : Reader.Records) {
                ASSERT_TRUE(Head.Holds(R.SeqN));
                ASSERT_LE(R.Row.TextLen(), 233u);
            }
        } else {
            ASSERT_EQ(Reader.GetForward(10), 0u);
        }

        // Whatever the bytes were, opening for writing must end in a usable file, either kept as
        // it is or started anew.
        CQmfLogFile File(LogName.c_str(), &Fs, nullptr, 4, "");
        ASSERT_TRUE(File.IsUsable());
        ASSERT_TRUE(File.Head().FitsIn(static_cast<uint32_t>(Fs.Bytes(LogName).size())));
        WriteText(File, "after");
        QmfLogRow Row{};
        // NextSeqN already counts the record just written, so its number is one less.
        ASSERT_TRUE(File.GetEvent(File.Head().NextSeqN - 1, Row));
        ASSERT_STREQ(Row.Text, "after");
    }
    EXPECT_GT(Usable, 10); // the rounds did reach the reading paths
}

} // namespace
