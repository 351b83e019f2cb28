// Log file header checks, key emission, filter key positions and the default log size.
#include "Qmf/CQmfLogFilter.h"
#include "Qmf/CQmfLogKeySet.h"
#include "Qmf/QmfLogHead.h"
#include "Qmf/QmfLogSize.h"

#include "support/CScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Drives the header, key set, filter match and size helpers directly, with no log task behind
// them. Tables of named cases feed the parameterised tests, while the plain tests follow sequences
// in which one call depends on the state left by the one before. A header is looked at both
// through its fields and as eight 32-bit words, so its checksum can be added up independently of
// the code that stores it. Init has to run on a header before it is checked or advanced.
uint32_t Word(const QmfLogHead& Head, size_t i)
{
    uint32_t W[8];
    // Copying the bytes keeps within the aliasing rules. It reads 32 bytes, so the header may not
    // be shorter and i must stay below 8.
    std::memcpy(W, &Head, sizeof W);
    return W[i];
}

TEST(QmfLogHead, InitGivesAValidHeaderWhoseWordsAddUpToZero)
{
    QmfLogHead Head;
    // With every byte preset to 0xEE, a field that Init forgets shows up as garbage instead of
    // passing as zero.
    std::memset(&Head, 0xEE, sizeof Head);
    Head.Init(8, "abcdef");
    EXPECT_EQ(Head.Magic, 0x56E2DABBu);
    EXPECT_EQ(Head.Size, 8u);
    EXPECT_EQ(Head.EntryCount, 0u);
    EXPECT_EQ(Head.Next, 0u);
    EXPECT_EQ(Head.NextSeqN, 0u);
    EXPECT_EQ(std::string(Head.KeyTypes, 4), "abcd");
    EXPECT_EQ(Head.Reserved, 0u);
    uint32_t Sum = 0;
    for (size_t i = 0; i < 8; ++i)
        Sum += Word(Head, i);
    EXPECT_EQ(Sum, 0u);
    // 0x56E2DABB + 8 + "abcd" as a native word, negated.
    EXPECT_EQ(Head.Sum, 0u - (0x56E2DABBu + 8u + Word(Head, 5)));
    EXPECT_TRUE(Head.ChkSum());

    Head.Init(8, "ab");
    // The length is given explicitly so that the two padding zeros take part in the comparison.
    // The header still held "abcd" before this Init, so the old 'c' and 'd' must be cleared.
    EXPECT_EQ(std::string(Head.KeyTypes, 4), std::string("ab\0\0", 4));
    Head.Init(8, nullptr);
    EXPECT_EQ(std::string(Head.KeyTypes, 4), std::string(4, '\0'));
}

struct HeadDamage
{
    const char* Name;
    void (*Damage)(QmfLogHead&);
    bool Resum; // recompute the sum after the damage
};

class QmfLogHeadDamage : public testing::TestWithParam<HeadDamage>
{
};

TEST_P(QmfLogHeadDamage, IsRefused)
{
    QmfLogHead Head;
    Head.Init(8, "ab");
    GetParam().Damage(Head);
    // With the sum made right again, only the check of the damaged field can refuse the header.
    // Without this step, the sum itself has to notice the change.
    if (GetParam().Resum) Head.SetSum();
    EXPECT_FALSE(Head.ChkSum());
}

// Each value lies just outside its range: with 8 slots, Next may run from 0 to 7 and EntryCount up
// to 8. The case names become part of the test names, so they must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, QmfLogHeadDamage,
    testing::Values(HeadDamage{"BadMagic", [](QmfLogHead& H) { H.Magic ^= 1; }, true},
                    HeadDamage{"BadSum", [](QmfLogHead& H) { H.Sum += 1; }, false},
                    HeadDamage{"WordChanged", [](QmfLogHead& H) { H.NextSeqN = 5; }, false},
                    HeadDamage{"NextAtSize", [](QmfLogHead& H) { H.Next = 8; }, true},
                    HeadDamage{"EntryCountAboveSize", [](QmfLogHead& H) { H.EntryCount = 9; },
                               true},
                    HeadDamage{"ZeroSlots", [](QmfLogHead& H) { H.Size = 0; }, true}),
    [](const testing::TestParamInfo<HeadDamage>& Info) { return Info.param.Name; });

TEST(QmfLogHead, RingArithmeticFollowsSequenceNumbersAcrossTheirWrap)
{
    QmfLogHead Head;
    Head.Init(8, "");
    for (int i = 0; i < 10; ++i)
        Head.Advance();
    // Ten advances through 8 slots leave the count at 8 and Next at 10 mod 8 = 2, so records 2 to
    // 9 remain. Record 9 is one step behind Next, in slot 1, and record 2 is eight steps behind,
    // back in slot 2.
    EXPECT_EQ(Head.EntryCount, 8u);
    EXPECT_EQ(Head.Next, 2u);
    EXPECT_EQ(Head.NextSeqN, 10u);
    EXPECT_FALSE(Head.Holds(1));
    EXPECT_TRUE(Head.Holds(2));
    EXPECT_TRUE(Head.Holds(9));
    EXPECT_FALSE(Head.Holds(10));
    EXPECT_EQ(Head.SlotOf(2), 2u);
    EXPECT_EQ(Head.SlotOf(9), 1u);
    EXPECT_EQ(Head.OldestSeqN(), 2u);

    // A counter that wrapped: records 0xFFFFFFFE, 0xFFFFFFFF, 0 and 1 are the four kept.
    Head.Init(4, "");
    // The fields are set by hand because Advance would need over four billion calls to get here.
    Head.EntryCount = 4;
    Head.Next = 1;
    Head.NextSeqN = 2;
    // Distances are taken modulo 2^32: 2 - 0xFFFFFFFE is 4, still within the four entries, while 2
    // - 0xFFFFFFFD is 5 and too old.
    EXPECT_TRUE(Head.Holds(0xFFFFFFFE));
    EXPECT_TRUE(Head.Holds(1));
    EXPECT_FALSE(Head.Holds(0xFFFFFFFD));
    EXPECT_FALSE(Head.Holds(2));
    EXPECT_EQ(Head.OldestSeqN(), 0xFFFFFFFEu);
    EXPECT_EQ(Head.SlotOf(0xFFFFFFFE), 1u);
    EXPECT_EQ(Head.SlotOf(1), 0u);
}

struct EmitCase
{
    const char* Name;
    const char* FileKeys; // at most 4 characters are read
    std::vector<std::pair<char, uint32_t>> Pairs;
    std::vector<uint32_t> Expected;
};

class LogKeyEmit : public testing::TestWithParam<EmitCase>
{
};

TEST_P(LogKeyEmit, FillsKeysInTheFileOrder)
{
    CQmfLogKeySet Set{};
    for (const auto& Pair : GetParam().Pairs)
        ASSERT_TRUE(Set.Add(Pair.first, Pair.second));
    // The filler proves that Emit writes a zero to places without a matching pair instead of
    // leaving them alone.
    uint32_t Key[4] = {0xDEAD, 0xDEAD, 0xDEAD, 0xDEAD};
    Set.Emit(Key, GetParam().FileKeys);
    EXPECT_EQ(std::vector<uint32_t>(Key, Key + 4), GetParam().Expected);
}

// In the first case 'b' is the second type of "ab", so its 7 lands in Key[1]; 'c' has no place in
// the file and its 9 is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogKeyEmit,
    testing::Values(EmitCase{"OnlyTheFilesTypesCount", "ab", {{'b', 7}, {'c', 9}}, {0, 7, 0, 0}},
                    EmitCase{"FirstPairOfATypeWins", "xy", {{'y', 1}, {'y', 2}}, {0, 1, 0, 0}},
                    EmitCase{"RepeatedFileTypeRepeatsValue", "aa", {{'a', 3}}, {3, 3, 0, 0}},
                    EmitCase{
                        "AllFour", "dcba", {{'a', 1}, {'b', 2}, {'c', 3}, {'d', 4}}, {4, 3, 2, 1}},
                    EmitCase{"FifthFileTypeIgnored", "abcde", {{'e', 5}}, {0, 0, 0, 0}},
                    EmitCase{"NoFileTypes", "", {{'a', 1}}, {0, 0, 0, 0}},
                    EmitCase{"EmptySet", "ab", {}, {0, 0, 0, 0}}),
    [](const testing::TestParamInfo<EmitCase>& Info) { return Info.param.Name; });

TEST(CQmfLogKeySet, HoldsAtMostFourPairsOfNonZeroTypes)
{
    CQmfLogKeySet Set{};
    // Zero is what pads a short list of key types, so it cannot serve as a type itself.
    EXPECT_FALSE(Set.Add('\0', 1));
    for (char c = 'a'; c < 'e'; ++c)
        EXPECT_TRUE(Set.Add(c, 1));
    EXPECT_FALSE(Set.Add('e', 1));
    EXPECT_EQ(Set.Count, 4u);
}

TEST(CQmfLogKeySet, EmitReadsNoMoreThanFourTypeCharacters)
{
    CQmfLogKeySet Set{};
    Set.Add('q', 5);
    const char Types[4] = {'a', 'b', 'c', 'd'}; // no terminator; 'q' lies behind
    const char Buffer[5] = {'a', 'b', 'c', 'd', 'q'};
    // Left uninitialised, so the zero sums below also depend on Emit filling all four places.
    uint32_t Key[4];
    Set.Emit(Key, Types);
    EXPECT_EQ(Key[0] + Key[1] + Key[2] + Key[3], 0u);
    Set.Emit(Key, Buffer);
    EXPECT_EQ(Key[0] + Key[1] + Key[2] + Key[3], 0u);
}

struct IndexCase
{
    const char* Name;
    const char* FileKeys;
    char KeyType;
    int32_t Index;
};

class LogFilterKeyIndex : public testing::TestWithParam<IndexCase>
{
};

TEST_P(LogFilterKeyIndex, IsThePositionOfTheTypeInTheFile)
{
    // The filter may be null here because no entry is ever passed to Match; the position follows
    // from the key types alone.
    CQmfLogFilterMatch Match(nullptr, GetParam().FileKeys, GetParam().KeyType, 1);
    EXPECT_EQ(Match.KeyIndex(), GetParam().Index);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogFilterKeyIndex,
    testing::Values(IndexCase{"First", "abcd", 'a', 0}, IndexCase{"Last", "abcd", 'd', 3},
                    IndexCase{"RepeatedTakesLast", "abca", 'a', 3},
                    IndexCase{"Absent", "ab", 'z', -1}, IndexCase{"EmptyFileKeys", "", 'a', -1},
                    IndexCase{"ZeroTypeNeverMatchesPadding", "ab", '\0', -1},
                    IndexCase{"BeyondFourIgnored", "abcde", 'e', -1}),
    [](const testing::TestParamInfo<IndexCase>& Info) { return Info.param.Name; });

class SeenFilter : public CQmfLogFilter
{
public:
    // Holding a reference keeps the entry alive, so the test can compare identities afterwards.
    void Notify_Entry(TQmfRef<CQmfLogEntry> EntryP) override { Seen.push_back(EntryP); }
    std::vector<TQmfRef<CQmfLogEntry>> Seen;
};

TEST(CQmfLogFilterMatch, PassesOnlyEntriesWithTheKeyValue)
{
    SeenFilter Filter;
    CQmfLogFilterMatch Match(&Filter, "ab", 'b', 7);
    TQmfRef<CQmfLogEntry> Hit(new CQmfLogEntry);
    Hit->Row().Subject[1] = 7;
    TQmfRef<CQmfLogEntry> Miss(new CQmfLogEntry);
    Miss->Row().Subject[0] = 7; // the value under another key type
    Miss->Row().Subject[1] = 8;
    Match.Match(Miss);
    Match.Match(Hit);
    ASSERT_EQ(Filter.Seen.size(), 1u);
    EXPECT_EQ(Filter.Seen[0], Hit);

    CQmfLogFilterMatch Absent(&Filter, "ab", 'c', 0); // Subject values of 0 must not match
    Absent.Match(Miss);
    EXPECT_EQ(Filter.Seen.size(), 1u);
}

TEST(CQmfLogEntry, MeasuresItsTextOnlyWhenNoLengthWasSet)
{
    TQmfRef<CQmfLogEntry> EntryP(new CQmfLogEntry);
    // A length of 0 also means "not measured yet", which is why the text copied in next is still
    // measured.
    EXPECT_EQ(EntryP->EntryLen(), 0u);
    std::strcpy(EntryP->Row().Text, "hello");
    EXPECT_EQ(EntryP->EntryLen(), 5u);
    std::strcpy(EntryP->Row().Text, "hello, world");
    EXPECT_EQ(EntryP->EntryLen(), 5u); // kept once measured
    EntryP->EntryLen(3);
    EXPECT_EQ(EntryP->EntryLen(), 3u);
    std::memset(EntryP->Row().Text, 'x', sizeof EntryP->Row().Text); // no terminator
    // Setting 0 asks for a new measurement, and that has to stop at the end of the field.
    EntryP->EntryLen(0);
    EXPECT_EQ(EntryP->EntryLen(), 234u);
}

struct LogSizeCase
{
    const char* Name;
    const char* Env; // null: variable not set
    uint32_t Requested;
    uint32_t Kb;
};

class LogSizeDefault : public testing::TestWithParam<LogSizeCase>
{
protected:
    // Built with the fixture, so the variable is in place before the test body asks for the size.
    CScopedEnv m_Env{QmfLogSizeEnvVar, GetParam().Env};
};

TEST_P(LogSizeDefault, ComesFromTheCallerOrTheEnvironment)
{
    EXPECT_EQ(QmfLogSizeKb(GetParam().Requested), GetParam().Kb);
}

// A request of 0 means that the environment decides, and text that gives no usable number falls
// back to 10480. "  64kb" yields 64 because reading stops at the first character that is not a
// digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogSizeDefault,
    testing::Values(LogSizeCase{"NotSet", nullptr, 0, 10480}, LogSizeCase{"Two", "2", 0, 2},
                    LogSizeCase{"Zero", "0", 0, 10480}, LogSizeCase{"NotANumber", "lots", 0, 10480},
                    LogSizeCase{"Empty", "", 0, 10480}, LogSizeCase{"Negative", "-1", 0, 10480},
                    LogSizeCase{"BeyondThirtyTwoBits", "4294967296", 0, 10480},
                    LogSizeCase{"LeadingBlanksTrailingText", "  64kb", 0, 64},
                    LogSizeCase{"CallerWins", "2", 7, 7}),
    [](const testing::TestParamInfo<LogSizeCase>& Info) { return Info.param.Name; });

TEST(QmfLogSize, FourSlotsPerKbUpToWhatAFileCanAddress)
{
    EXPECT_EQ(QmfLogSlotsForKb(10480), 41920u);
    // 41920 slots of 256 bytes plus the 32-byte header make 10731552.
    EXPECT_EQ(QmfLogFileBytes(QmfLogSlotsForKb(10480)), 10731552u);
    EXPECT_EQ(QmfLogSlotsForKb(2), 8u);
    // Four times this request does not fit in 32 bits, so the result must be capped, not wrapped.
    EXPECT_EQ(QmfLogSlotsForKb(0xFFFFFFFF), QmfLogMaxSlots);
    EXPECT_LE(QmfLogFileBytes(QmfLogMaxSlots), 0xFFFFFFFFu);
    EXPECT_GT(QmfLogFileBytes(QmfLogMaxSlots + 1), 0xFFFFFFFFu);
}

} // namespace
