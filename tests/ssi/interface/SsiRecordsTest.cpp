// Alarm keys and their text forms, module, state, mode and level names, and system file paths.
#include "Interface/SsiAlarm.h"
#include "Interface/SsiAlarmKey.h"
#include "Interface/SsiModule.h"
#include "Interface/SsiSysFile.h"
#include "support/QmfAssertDeath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Pins the text forms and lookups of the system status records against literal expected values.
// Most cases walk a table pairing an input with its result, where a null name marks a value that
// has none. Str turns null into "(null)", so a lookup that may find nothing can be compared and
// printed like any other text. The tests share no state: each builds its own keys and buffers.
std::string Str(const char* TextP)
{
    return TextP ? TextP : "(null)";
}

TEST(SsiAlarmKey, TextForms)
{
    const SsiAlarmKey Key{0x8000001A, 2, 3};
    char Buf[SsiAlarmKey::IdentitySize];
    EXPECT_STREQ(Key.Identity(Buf, sizeof Buf), "(Code=0x8000001a Mod=02 Loc=03)");
    char KeyText[SsiAlarmKey::TextKeySize];
    EXPECT_STREQ(Key.TextKey(KeyText, sizeof KeyText), "8000001a0203");

    // Two digits are a minimum width, not a limit. Here each field takes eight hexadecimal digits,
    // so the text key has 3 x 8 = 24 characters and needs room for a terminator as well.
    const SsiAlarmKey Widest{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    EXPECT_STREQ(Widest.Identity(Buf, sizeof Buf),
                 "(Code=0xffffffff Mod=4294967295 Loc=4294967295)");
    EXPECT_STREQ(Widest.TextKey(KeyText, sizeof KeyText), "ffffffffffffffffffffffff");
    // A short buffer cuts the text key instead of failing: six bytes hold five characters and the
    // terminator.
    char Short[6];
    EXPECT_STREQ(Key.TextKey(Short, sizeof Short), "80000");
}

TEST(SsiAlarmKey, ImportTextKey)
{
    struct Case
    {
        const char* Text;
        bool Ok;
        SsiAlarmKey Key;
    };
    // The text is read as 8 + 2 + 2 hexadecimal digits of either case, so "8000001A0203" gives
    // code 0x8000001A, module 2 and location 3. Eleven characters, a "g" or a space make the
    // import fail.
    const Case Cases[] = {
        {"0000001a0203", true, {0x1A, 2, 3}},
        {"8000001A0203", true, {0x8000001A, 2, 3}},
        {"ffffffffffff", true, {0xFFFFFFFF, 0xFF, 0xFF}},
        {"0000001a02031", true, {0x1A, 2, 3}}, // reading stops after 12 characters
        {"0000001a020", false, {}},
        {"", false, {}},
        {nullptr, false, {}},
        {"0000001g0203", false, {}},
        {"0000001a02 3", false, {}},
    };
    for (const Case& C : Cases) {
        // Starting from sevens shows up a successful import that leaves a field unwritten.
        SsiAlarmKey Key{7, 7, 7};
        EXPECT_EQ(Key.ImportTextKey(C.Text), C.Ok) << Str(C.Text);
        if (C.Ok) {
            EXPECT_TRUE(Key == C.Key) << Str(C.Text);
        }
    }
    SsiAlarmKey Cleared{7, 7, 7};
    Cleared.ImportTextKey("");
    // The extra parentheses keep the commas inside the braces from splitting the macro's argument.
    EXPECT_TRUE((Cleared == SsiAlarmKey{0, 0, 0}));

    // The round trip holds only while module and location fit two hexadecimal digits: 17 and 200
    // become "11" and "c8". From 256 on the text outgrows the twelve characters that the import
    // reads.
    const SsiAlarmKey Original{0x80000001, 17, 200};
    char Text[SsiAlarmKey::TextKeySize];
    SsiAlarmKey Back{};
    ASSERT_TRUE(Back.ImportTextKey(Original.TextKey(Text, sizeof Text)));
    EXPECT_TRUE(Back == Original);
}

TEST(SsiAlarmKey, OrderingIsCodeThenModuleThenLocation)
{
    // The smaller code carries the larger module and location, so comparing those first would give
    // the wrong answer.
    EXPECT_TRUE((SsiAlarmKey{1, 9, 9} < SsiAlarmKey{2, 0, 0}));
    EXPECT_TRUE((SsiAlarmKey{1, 1, 9} < SsiAlarmKey{1, 2, 0}));
    EXPECT_TRUE((SsiAlarmKey{1, 1, 1} < SsiAlarmKey{1, 1, 2}));
    EXPECT_FALSE((SsiAlarmKey{1, 1, 1} < SsiAlarmKey{1, 1, 1}));
    EXPECT_TRUE((SsiAlarmKey{1, 1, 1} != SsiAlarmKey{1, 1, 2}));
}

TEST(SsiModule, NamesAndIdentifiers)
{
    struct Case
    {
        uint32_t ID;
        const char* Name;
    };
    // Valid identifiers have gaps: 17 and 31 are named, but 18, 20 and 30 between them are not.
    for (const Case& C :
         {Case{0, "System"}, Case{7, "netSC"}, Case{9, "Gateway"}, Case{15, "Monitor"},
          Case{17, "WCTP"}, Case{31, "Shadow"}, Case{18, nullptr}, Case{20, nullptr},
          Case{30, nullptr}, Case{32, nullptr}, Case{0xFFFFFFFF, nullptr}}) {
        EXPECT_EQ(Str(SsiModuleName(C.ID)), Str(C.Name)) << C.ID;
        EXPECT_EQ(SsiValidModuleID(C.ID), C.Name != nullptr) << C.ID;
        if (C.Name) {
            EXPECT_EQ(SsiModuleID(C.Name), C.ID);
        }
    }
    EXPECT_EQ(SsiModuleID("gateway"), 9u);
    EXPECT_EQ(SsiModuleID("NETSC"), 7u);
    EXPECT_EQ(SsiModuleID("Shadow"), 31u);
    // The whole name must match: this one ends in "Monitor", which alone is module 15.
    EXPECT_EQ(SsiModuleID("CoverageMonitor"), SsiNoModuleID);
    EXPECT_EQ(SsiModuleID(""), SsiNoModuleID);
    EXPECT_EQ(SsiModuleID(nullptr), SsiNoModuleID);
}

TEST(SsiModule, StateModeAndLevelTexts)
{
    struct Case
    {
        uint32_t Value;
        const char* Text;
    };
    // 9, 100 and 113 lie just outside the named values around them. Unknown states and modes give
    // "(Invalid)", while an unknown level gives null.
    for (const Case& C :
         {Case{0, "Failed"}, Case{4, "Tardy"}, Case{8, "Unknown"}, Case{101, "Booting"},
          Case{103, "Active"}, Case{111, "Off-Line"}, Case{112, "Shutdown"}, Case{9, "(Invalid)"},
          Case{100, "(Invalid)"}, Case{113, "(Invalid)"}})
        EXPECT_STREQ(Ssi_ModuleStateText(C.Value), C.Text) << C.Value;
    for (const Case& C : {Case{0, "Off"}, Case{1, "On"}, Case{2, "Watch"}, Case{100, "Enabled"},
                          Case{102, "Disabled"}, Case{3, "(Invalid)"}, Case{101, "(Invalid)"}})
        EXPECT_STREQ(Ssi_ModuleModeText(C.Value), C.Text) << C.Value;
    for (const Case& C : {Case{0, "Clear"}, Case{1, "Info"}, Case{3, "Major"}, Case{5, "Fatal"},
                          Case{6, nullptr}, Case{0xFF, nullptr}})
        EXPECT_EQ(Str(SsiLevelName(C.Value)), Str(C.Text)) << C.Value;
}

TEST(SsiSysFile, UidName)
{
    char Buf[SsiUidNameSize];
    EXPECT_STREQ(Ssi_UidName(Buf, 0x1A2B, sizeof Buf), "/quillmor/sysfile/file_00001A2B");
    EXPECT_STREQ(Ssi_UidName(Buf, 0xFFFFFFFF, sizeof Buf), "/quillmor/sysfile/file_FFFFFFFF");
    // One byte too few trips an assertion, unlike the text key, which is cut.
    char Small[SsiUidNameSize - 1];
    EXPECT_QMF_ASSERT(Ssi_UidName(Small, 1, sizeof Small), "Written");
}

} // namespace
