// Result-code tables: layout, names, and the public enumerations generated from them.
#include "Interface/BmiResultCodes.h"
#include "Interface/CmiResultCodes.h"
#include "Interface/DpiResultCodes.h"
#include "Interface/SdiResultCodes.h"
#include "Interface/SqiResultCodes.h"
#include "Interface/SsiResultCodes.h"
#include "Qmf/CQmfException.h"
#include "Qmf/QmfResultCodes.h"
#include "Tavrin/QuillmorErrorCodes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
using namespace Tavrin::QuillmorDotNet;

// Each family's table is fetched through its own function, and every value is checked in two
// parts: the top byte is 0x41 and the next hex digit names the family. For example 0x41100006 has
// digit 1, which is the ZerER table.
TEST(ResultCodes, EveryCodeFollowsTheLayoutOfItsFamily)
{
    struct Family
    {
        const QmfCodeEntry* (*Entries)(size_t*);
        uint32_t Digit;
    };
    for (const Family& F : {Family{QmfErrorCodeEntries, 0}, Family{ZerERErrorCodeEntries, 1},
                            Family{SsiErrorCodeEntries, 2}, Family{BmiErrorCodeEntries, 3},
                            Family{CmiErrorCodeEntries, 7}, Family{DpiErrorCodeEntries, 8},
                            Family{SqiErrorCodeEntries, 9}, Family{SdiErrorCodeEntries, 0xA},
                            Family{FspErrorCodeEntries, 0xB}}) {
        size_t Count = 0;
        const QmfCodeEntry* TableP = F.Entries(&Count);
        // An empty table would otherwise pass, because the loop would check nothing.
        ASSERT_GT(Count, 1u);
        for (size_t i = 0; i < Count; ++i) {
            EXPECT_EQ(TableP[i].Value >> 24, 0x41u) << TableP[i].Name;
            EXPECT_EQ(QmfCodeFamilyOf(TableP[i].Value), F.Digit) << TableP[i].Name;
        }
    }
}

TEST(ResultCodes, NamesAndValues)
{
    struct Case
    {
        uint32_t Value;
        const char* Name;
    };
    for (const Case& C : {Case{0x41000000, "FileIoError"}, Case{0x4100052A, "DevKeyActiveProg"},
                          Case{0x410FFFFF, "UnexpectedError"}, Case{0x41000801, "BadUrl"}}) {
        ASSERT_NE(QmfErrorCodeName(C.Value), nullptr);
        EXPECT_STREQ(QmfErrorCodeName(C.Value), C.Name);
    }
    for (const Case& C :
         {Case{0x41100006, "Timeout"}, Case{0x41100401, "Deadlock"},
          Case{0x41100208, "BusyConnecting"}, Case{0x41100701, "RemoteCongestion"}}) {
        ASSERT_NE(ZerERErrorCodeName(C.Value), nullptr);
        EXPECT_STREQ(ZerERErrorCodeName(C.Value), C.Name);
    }
    // Gaps in the groups are not codes.
    for (uint32_t Gap : {0x41000526u, 0x41000800u, 0x4100051Au})
        EXPECT_EQ(QmfErrorCodeName(Gap), nullptr);
    // The neighbour 0x41100006 is a code, so a lookup must match the exact value and not the
    // nearest entry.
    EXPECT_EQ(ZerERErrorCodeName(0x41100005), nullptr);
    EXPECT_STREQ(FspErrorCodeName(0x41B00002), "FileWrongSize");
    EXPECT_EQ(FspErrorCodeName(0x41B00001), nullptr);
    // The public enumeration and the internal constant must keep the same number; the cast lets
    // them be compared as integers.
    EXPECT_EQ(static_cast<uint32_t>(FspErrorCode::UnrecognizedPdu), FspRc::UnrecognizedPdu);
}

TEST(ResultCodes, SharedValueAndPublicEnumerations)
{
    // Two names share one value. A lookup by value can give back only one of them, and it has to
    // be DepGroupExists.
    EXPECT_EQ(QmfRc::DepGroupExists, 0x41000509u);
    EXPECT_EQ(QmfRc::DependentGroupExists, QmfRc::DepGroupExists);
    EXPECT_STREQ(QmfErrorCodeName(0x41000509), "DepGroupExists");
    EXPECT_EQ(static_cast<uint32_t>(QmfErrorCode::DependentGroupExists), 0x41000509u);
    EXPECT_EQ(static_cast<uint32_t>(ZerERErrorCode::Success), 0u);
    EXPECT_EQ(static_cast<uint32_t>(ZerERErrorCode::Deadlock), TriRc::Deadlock);
    // This value has 0x84 as its top byte, so not every constant in TriRc follows the 0x41 layout.
    EXPECT_EQ(TriRc::SessionEnded, 0x84000008u);
}

TEST(CQmfException, TextSources)
{
    // With a null text, what() falls back to a fixed word instead of returning null.
    EXPECT_STREQ(CQmfException(QmfRc::FileIoError, nullptr).what(), "Unknown");
    CQmfException WithWhy(QmfRc::FileExists, "File exists");
    EXPECT_STREQ(WithWhy.what(), "File exists");
    EXPECT_EQ(WithWhy.Result(), QmfRc::FileExists);

    CQmfException Formatted(0, nullptr);
    // Format replaces both the code and the text of an existing exception, here 0 and no text.
    Formatted.Format(QmfRc::ParseError, "line %d: %s", 12, "bad");
    EXPECT_STREQ(Formatted.what(), "line 12: bad");
    EXPECT_EQ(Formatted.Result(), QmfRc::ParseError);
    // The copy needs its own text: formatting the source again must not change what the copy
    // reports.
    CQmfException Copy(Formatted);
    Formatted.Format(1, "%s", "changed");
    EXPECT_STREQ(Copy.what(), "line 12: bad");

    CQmfException Long(0, nullptr);
    // A text of 400 characters is cut to 255, so callers cannot count on the end of a long
    // message.
    std::string Text(400, 'x');
    Long.Format(2, "%s", Text.c_str());
    EXPECT_EQ(std::strlen(Long.what()), 255u);
}

} // namespace
