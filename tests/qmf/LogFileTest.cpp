// The log ring file over in-memory storage: layout, truncation, ring arithmetic, reopening,
// damaged headers and failing storage.
#include "Qmf/CQmfLogFile.h"
#include "Qmf/CQmfManualTime.h"
#include "support/CCollectingReader.h"
#include "support/CMemFilesystem.h"
#include "support/LogFileKit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Compares what the log object reports with the raw bytes and the list of writes in an in-memory
// filesystem. The file is a 32-byte header followed by slots of 256 bytes, and in a log that
// starts empty record n goes to slot n modulo the slot count. Each event writes its record first
// and the header second, so the stored header decides which slots count. Opening keeps a valid
// header and replaces a damaged one or a file with too few slots. Injected seek and write failures
// show what remains stored and how the log goes on.
const std::string Name = "events";

std::string Numbered(uint32_t n)
{
    return "record " + std::to_string(n);
}

void WriteNumbered(CQmfLogFile& File, uint32_t From, uint32_t To)
{
    // To is left out, so a second call can go on from the number where the first ended.
    for (uint32_t n = From; n < To; ++n)
        WriteText(File, Numbered(n));
}

TEST(CQmfLogFile, NewFileHasAValidHeaderAndZeroRecords)
{
    CMemFilesystem Fs;
    CQmfLogFile File(Name.c_str(), &Fs, nullptr, 8, "ab");
    EXPECT_TRUE(File.IsOpen());
    EXPECT_TRUE(File.IsUsable());
    const auto Bytes = Fs.Bytes(Name);
    // The file gets its full size on creation, 2080 bytes here, so later events only overwrite
    // bytes that exist.
    ASSERT_EQ(Bytes.size(), 32u + 8 * 256);
    const QmfLogHead Head = StoredHead(Fs, Name);
    EXPECT_TRUE(Head.ChkSum());
    EXPECT_EQ(Head.Size, 8u);
    EXPECT_EQ(Head.NextSeqN, 0u);
    // The explicit lengths make the comparison include the zeros that pad the two key types.
    EXPECT_EQ(std::string(File.KeyTypeP(), 4), std::string("ab\0\0", 4));
    for (size_t i = 32; i < Bytes.size(); ++i)
        ASSERT_EQ(Bytes[i], 0) << "offset " << i;
}

TEST(CQmfLogFile, RecordCarriesClockSubjectTimebaseLevelAndText)
{
    CMemFilesystem Fs;
    // The half second shows that only whole seconds are stored.
    CQmfManualTime Clock(ACE_Time_Value(1234, 500000));
    CQmfLogFile File(Name.c_str(), &Fs, &Clock, 8, "ab");
    // Forgets the writes made on creation, so the two counted below belong to the event alone.
    Fs.ClearWrites();
    QmfLogRow Row{};
    Row.Subject[0] = 11;
    Row.Subject[1] = 22;
    Row.Level = 'w';
    std::memcpy(Row.Text, "hello", 5);
    File.LogEvent(5, Row);

    const QmfLogRow Stored = StoredSlot(Fs, Name, 0);
    EXPECT_EQ(Stored.Timestamp, 1234u);
    EXPECT_EQ(Stored.Subject[0], 11u);
    EXPECT_EQ(Stored.Subject[1], 22u);
    // The test leaves Timebase at zero in its row, so this value is filled in by the log.
    EXPECT_EQ(Stored.Timebase, 'g');
    EXPECT_EQ(Stored.Level, 'w');
    EXPECT_STREQ(Stored.Text, "hello");
    const auto Writes = Fs.Writes();
    ASSERT_EQ(Writes.size(), 2u);
    EXPECT_EQ(Writes[0].Offset, 32u); // the record: 22 bytes, the text and its zero
    EXPECT_EQ(Writes[0].Len, 28u);
    // If the header went first, a failure between the two writes would leave it announcing a
    // record that is not in its slot.
    EXPECT_EQ(Writes[1].Offset, 0u); // then the header
    EXPECT_EQ(Writes[1].Len, 32u);
    const QmfLogHead Head = StoredHead(Fs, Name);
    EXPECT_TRUE(Head.ChkSum());
    EXPECT_EQ(Head.NextSeqN, 1u);

    CQmfManualTime Unknown; // never set
    CQmfLogFile Other("other", &Fs, &Unknown, 8, "ab");
    WriteText(Other, "x");
    // A clock without a time must give zero in the record and must not stop the event from being
    // written.
    EXPECT_EQ(StoredSlot(Fs, "other", 0).Timestamp, 0u);
}

class LogFileTextLength : public testing::TestWithParam<uint32_t>
{
};

TEST_P(LogFileTextLength, KeepsAtMost233CharactersAndRewritesOnlyThoseBytes)
{
    const uint32_t MsgLen = GetParam();
    // 233 is the slot of 256 bytes less the 22 before the text and one for the terminating zero.
    const uint32_t Kept = MsgLen < 233 ? MsgLen : 233;
    CMemFilesystem Fs;
    CQmfLogFile File(Name.c_str(), &Fs, nullptr, 4, "");
    Fs.ClearWrites();
    QmfLogRow Row{};
    // Fills the text to its very end without a zero, so the terminator found later can only come
    // from the log.
    for (size_t i = 0; i < sizeof Row.Text; ++i)
        Row.Text[i] = static_cast<char>('A' + i % 26);
    File.LogEvent(MsgLen, Row);

    ASSERT_FALSE(Fs.Writes().empty());
    // 22 bytes before the text, the kept characters and the zero; the rest of the slot is not
    // rewritten.
    EXPECT_EQ(Fs.Writes()[0].Len, 23u + Kept);
    const auto Bytes = Fs.Bytes(Name);
    EXPECT_EQ(Bytes[32 + 22 + Kept], 0);
    EXPECT_EQ(SlotText(Fs, Name, 0), std::string(Row.Text, Kept));
    QmfLogRow Back{};
    ASSERT_TRUE(File.GetEvent(0, Back));
    EXPECT_EQ(std::string(Back.Text), std::string(Row.Text, Kept));
}

// 0xFFFFFFFF has to be capped before any arithmetic: 23 added to it wraps to 22 in 32 bits.
INSTANTIATE_TEST_SUITE_P(Lengths, LogFileTextLength,
                         testing::Values(0u, 1u, 232u, 233u, 234u, 300u, 0xFFFFFFFFu));

TEST(CQmfLogFile, OverwritingASlotLeavesOlderBytesBehindTheTerminator)
{
    CMemFilesystem Fs;
    // With a single slot the second record must land on the first.
    CQmfLogFile File(Name.c_str(), &Fs, nullptr, 1, "");
    WriteText(File, std::string(100, 'L'));
    WriteText(File, "hi");
    const auto Bytes = Fs.Bytes(Name);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&Bytes[32 + 22])), "hi");
    // "hi" and its zero take offsets 0 to 2 of the text, so offset 3 still shows the long record.
    EXPECT_EQ(Bytes[32 + 22 + 3], 'L');
    QmfLogRow Back{};
    ASSERT_TRUE(File.GetEvent(1, Back));
    EXPECT_STREQ(Back.Text, "hi");
    // Record 0 is refused by its number, even though part of its text is still in the file.
    EXPECT_FALSE(File.GetEvent(0, Back));
}

// EntryCount is the smaller of Written and Size, and Next is Written modulo Size: 10 records in 8
// slots give 8 and 2.
struct RingCase
{
    uint32_t Size;
    uint32_t Written;
    uint32_t EntryCount;
    uint32_t Next;
};

class LogFileRing : public testing::TestWithParam<RingCase>
{
};

TEST_P(LogFileRing, KeepsTheNewestRecordsInTheirSlots)
{
    const RingCase& C = GetParam();
    CMemFilesystem Fs;
    CQmfLogFile File(Name.c_str(), &Fs, nullptr, C.Size, "");
    WriteNumbered(File, 0, C.Written);

    const QmfLogHead Head = StoredHead(Fs, Name);
    EXPECT_TRUE(Head.ChkSum());
    EXPECT_EQ(Head.EntryCount, C.EntryCount);
    EXPECT_EQ(Head.Next, C.Next);
    EXPECT_EQ(Head.NextSeqN, C.Written);
    const uint32_t Oldest = C.Written - C.EntryCount;
    // The upper bound is included so that the number not yet written is asked for too and must be
    // refused.
    for (uint32_t n = 0; n <= C.Written; ++n) {
        QmfLogRow Row{};
        const bool Kept = n >= Oldest && n < C.Written;
        ASSERT_EQ(File.GetEvent(n, Row), Kept) << "record " << n;
        if (Kept) {
            EXPECT_EQ(std::string(Row.Text), Numbered(n));
        }
    }
}

// With 8 records in 8 slots Next is back at 0, as in an empty log, so only EntryCount tells full
// from empty. 17 records go round twice.
INSTANTIATE_TEST_SUITE_P(Cases, LogFileRing,
                         testing::Values(RingCase{8, 0, 0, 0}, RingCase{8, 3, 3, 3},
                                         RingCase{8, 8, 8, 0}, RingCase{8, 10, 8, 2},
                                         RingCase{8, 17, 8, 1}, RingCase{1, 5, 1, 0}));

TEST(CQmfLogFile, TenRecordsIntoEightSlotsPutRecordTwoInSlotTwoAndNineInSlotOne)
{
    CMemFilesystem Fs;
    CQmfLogFile File(Name.c_str(), &Fs, nullptr, 8, "");
    WriteNumbered(File, 0, 10);
    EXPECT_EQ(SlotText(Fs, Name, 2), "record 2");
    EXPECT_EQ(SlotText(Fs, Name, 1), "record 9");
    EXPECT_EQ(SlotText(Fs, Name, 0), "record 8");
}

// A closed file of 8 slots, key types "ab", holding records 0 to 2.
class ExistingLog : public testing::Test
{
protected:
    void SetUp() override
    {
        // The log object ends with this function, so the tests start from stored bytes only.
        CQmfLogFile File(Name.c_str(), &Fs, nullptr, 8, "ab");
        WriteNumbered(File, 0, 3);
    }

    CMemFilesystem Fs;
};

TEST_F(ExistingLog, ReopeningKeepsAValidFileWithItsOwnSizeAndKeyTypes)
{
    {
        // A slot count of 0 accepts whatever size the existing file has.
        CQmfLogFile AnySize(Name.c_str(), &Fs, nullptr, 0, "");
        EXPECT_TRUE(AnySize.IsUsable());
        EXPECT_EQ(AnySize.Head().Size, 8u);
    }
    // Asking for fewer slots than the file has neither shrinks it nor replaces its key types.
    CQmfLogFile File(Name.c_str(), &Fs, nullptr, 4, "xy");
    EXPECT_TRUE(File.IsUsable());
    EXPECT_EQ(File.Head().Size, 8u);
    EXPECT_EQ(std::string(File.KeyTypeP(), 2), "ab");
    EXPECT_EQ(File.Head().NextSeqN, 3u);
    // The single creation is the one made by the fixture.
    EXPECT_EQ(Fs.Creates(), 1u);
    EXPECT_EQ(Fs.Removes(), 0u);
    WriteText(File, "after reopening");
    QmfLogRow Row{};
    ASSERT_TRUE(File.GetEvent(0, Row));
    EXPECT_STREQ(Row.Text, "record 0");
    // Numbering goes on at 3, so records from before and after reopening share one sequence.
    ASSERT_TRUE(File.GetEvent(3, Row));
    EXPECT_STREQ(Row.Text, "after reopening");
}

TEST_F(ExistingLog, ReopeningWithMoreSlotsThanTheFileHoldsStartsANewFile)
{
    CQmfLogFile File(Name.c_str(), &Fs, nullptr, 16, "xy");
    EXPECT_TRUE(File.IsUsable());
    // The old file is removed and not enlarged, so its records and key types are lost and
    // numbering restarts at 0.
    EXPECT_EQ(Fs.Removes(), 1u);
    EXPECT_EQ(Fs.Bytes(Name).size(), 32u + 16 * 256);
    EXPECT_EQ(File.Head().Size, 16u);
    EXPECT_EQ(File.Head().NextSeqN, 0u);
    EXPECT_EQ(std::string(File.KeyTypeP(), 2), "xy");
}

struct Damage
{
    const char* Name;
    void (*Change)(QmfLogHead&);
    // Whether the sum is computed again after the change. If so, the sum is valid and the bad
    // field itself must cause the refusal; if not, the sum no longer vouches for the header.
    bool Resum;
};

class LogFileDamagedHeader : public testing::TestWithParam<Damage>
{
};

TEST_P(LogFileDamagedHeader, IsRefusedByReadersAndReinitialisedByTheWriter)
{
    CMemFilesystem Fs;
    {
        CQmfLogFile File(Name.c_str(), &Fs, nullptr, 8, "ab");
        WriteNumbered(File, 0, 5);
    }
    ChangeStoredHead(Fs, Name, GetParam().Change, GetParam().Resum);

    // Opened while the header is still damaged and kept through the repair, so the last check can
    // show that the reader looks at the file again.
    CCollectingReader Reader(&Fs, Name.c_str());
    EXPECT_FALSE(Reader.IsUsable());
    EXPECT_EQ(Reader.GetNextSeqN(), 0xFFFFFFFFu);
    EXPECT_EQ(Reader.GetEntryCount(), 0u);
    EXPECT_EQ(Reader.GetForward(10), 0u);

    CQmfLogFile File(Name.c_str(), &Fs, nullptr, 8, "cd");
    EXPECT_TRUE(File.IsUsable());
    const QmfLogHead Head = StoredHead(Fs, Name);
    EXPECT_TRUE(Head.ChkSum());
    EXPECT_EQ(Head.Size, 8u);
    EXPECT_EQ(Head.EntryCount, 0u);
    EXPECT_EQ(Head.Next, 0u);
    EXPECT_EQ(Head.NextSeqN, 0u);
    EXPECT_EQ(std::string(Head.KeyTypes, 2), "cd");
    // Setting the counters to zero would not be enough; the slots are cleared too.
    EXPECT_EQ(SlotText(Fs, Name, 0), ""); // the old records are gone
    EXPECT_EQ(Reader.GetNextSeqN(), 0u);  // and the reader now accepts the file
}

// Next may be 0 to 7 and EntryCount 0 to 8, so 8 and 9 are the first bad values. 0x00FFFFFF slots
// need 0xFFFFFF20 bytes, which still fits 32 bits, so that case must fail on the comparison with
// the file size and not on an overflow.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogFileDamagedHeader,
    testing::Values(Damage{"BadMagic", [](QmfLogHead& H) { H.Magic = 0x12345678; }, true},
                    Damage{"BadSum", [](QmfLogHead& H) { H.Sum ^= 0x100; }, false},
                    Damage{"NextOutOfRange", [](QmfLogHead& H) { H.Next = 8; }, true},
                    Damage{"EntryCountAboveSize", [](QmfLogHead& H) { H.EntryCount = 9; }, true},
                    Damage{"MoreSlotsThanTheFile", [](QmfLogHead& H) { H.Size = 0x00FFFFFF; },
                           true},
                    Damage{"AllZero", [](QmfLogHead& H) { H = QmfLogHead{}; }, false}),
    [](const testing::TestParamInfo<Damage>& Info) { return Info.param.Name; });

struct Fault
{
    const char* Name;
    bool Seek;           // fail a seek, else a write
    uint32_t After;      // operations of the record that succeed first
    uint32_t SeqNStored; // the stored header's NextSeqN after the failing record
    uint32_t SeqNNext;   // ... and after the next one
};

class LogFileFault : public testing::TestWithParam<Fault>
{
};

TEST_P(LogFileFault, ClearsUsableAndLaterRecordsAreStillWritten)
{
    const Fault& F = GetParam();
    CMemFilesystem Fs;
    // Created before the fault is armed, so the operations of creation are not counted in After.
    CQmfLogFile File(Name.c_str(), &Fs, nullptr, 8, "");
    if (F.Seek)
        Fs.FailSeekAfter(F.After);
    else
        Fs.FailWriteAfter(F.After);
    WriteText(File, "lost");
    EXPECT_FALSE(File.IsUsable());
    // A failed event clears only the usable mark. The file stays open, and this is why the next
    // event can still be stored.
    EXPECT_TRUE(File.IsOpen());
    EXPECT_EQ(StoredHead(Fs, Name).NextSeqN, F.SeqNStored);

    WriteText(File, "kept");
    // The fault strikes once, so this header comes from a complete second event.
    const QmfLogHead Head = StoredHead(Fs, Name);
    EXPECT_TRUE(Head.ChkSum());
    EXPECT_EQ(Head.NextSeqN, F.SeqNNext);
    QmfLogRow Row{};
    ASSERT_TRUE(File.GetEvent(F.SeqNNext - 1, Row));
    EXPECT_STREQ(Row.Text, "kept");
}

// The number advances between the header seek and the header write. When the seek fails, "kept"
// takes number 0 again and the stored header then says 1; when the write fails, the number has
// already moved, so "kept" is record 1 and the header says 2.
INSTANTIATE_TEST_SUITE_P(Cases, LogFileFault,
                         testing::Values(Fault{"RecordSeek", true, 0, 0, 1},
                                         Fault{"RecordWrite", false, 0, 0, 1},
                                         Fault{"HeaderSeek", true, 1, 0, 1},
                                         Fault{"HeaderWrite", false, 1, 0, 2}),
                         [](const testing::TestParamInfo<Fault>& Info) { return Info.param.Name; });

TEST(CQmfLogFile, WithoutStorageNothingIsWrittenOrRead)
{
    CMemFilesystem Fs;
    Fs.RefuseCreate(true);
    CQmfLogFile Refused(Name.c_str(), &Fs, nullptr, 8, "");
    CQmfLogFile NoFs(Name.c_str(), nullptr, nullptr, 8, "");
    CMemFilesystem Open;
    CQmfLogFile NoSlots("empty", &Open, nullptr, 0, "");
    EXPECT_FALSE(Open.Exists("empty")); // no file of no slots is made
    // Three reasons for having no file, namely refused creation, no filesystem and no slots, must
    // all lead to dropped events and refused reads.
    for (CQmfLogFile* FileP : {&Refused, &NoFs, &NoSlots}) {
        EXPECT_FALSE(FileP->IsOpen());
        WriteText(*FileP, "dropped");
        QmfLogRow Row{};
        EXPECT_FALSE(FileP->GetEvent(0, Row));
    }
    EXPECT_TRUE(Fs.Writes().empty());
}

TEST(CQmfLogFile, FailedInitialisationLeavesTheFileUnusable)
{
    CMemFilesystem Fs;
    Fs.FailWriteAfter(3); // the header and two chunks of zero records
    // 1000 slots are 256000 bytes, enough to need more than two chunks, so the fourth write fails
    // halfway through the zero records.
    CQmfLogFile File(Name.c_str(), &Fs, nullptr, 1000, "");
    EXPECT_FALSE(File.IsOpen());
    EXPECT_FALSE(File.IsUsable());
    WriteText(File, "dropped");
    // Only the three successful writes are listed, so the event after the failure did not touch
    // the file.
    EXPECT_EQ(Fs.Writes().size(), 3u);
}

TEST(CQmfLogFile, ShortHeaderReadLeavesTheFileUnusable)
{
    CMemFilesystem Fs;
    // The size is right and the header is all zero, which would lead to reinitialising if it could
    // be read.
    Fs.Put(Name, std::vector<uint8_t>(32 + 8 * 256, 0));
    Fs.FailSeekAfter(0); // the seek to the header
    CQmfLogFile File(Name.c_str(), &Fs, nullptr, 8, "");
    EXPECT_FALSE(File.IsOpen());
    // A header that could not be read is not taken for a damaged one, so the existing contents are
    // not overwritten.
    EXPECT_TRUE(Fs.Writes().empty());
}

} // namespace
