// United States daylight-saving rules of QmfTimeVal, around the switch days and hours.
#include "Qmf/QmfTimeVal.h"
#include "support/QmfTimeValPrint.h"

#include <gtest/gtest.h>

namespace {

// Drives one table of dates through the daylight-saving methods of QmfTimeVal. Each row names the
// rule to use and says whether the date lies inside daylight-saving time; Apply turns the rule
// into the matching call. A date inside is moved forward one hour in place and reported as true,
// while any other stays unchanged and gives false. The switch hours are compared with the value as
// it stands before the shift.
enum class Rule
{
    ByYear,
    Rule2005,
    Rule2007
};

struct Case
{
    Rule Using;
    QmfTimeVal Date;
    bool InDst;
};

// Val is changed in place. ByYear takes the default branch, where ApplyDST itself chooses the rule
// from the year.
bool Apply(Rule Using, QmfTimeVal& Val, bool ApplyFlag = true)
{
    switch (Using) {
    case Rule::Rule2005:
        return Val.ApplyDST2005(ApplyFlag);
    case Rule::Rule2007:
        return Val.ApplyDST2007(ApplyFlag);
    default:
        return Val.ApplyDST(ApplyFlag);
    }
}

// Pairs at 01:59 and 02:00 pin each switch to the minute: the start is inclusive and the end
// exclusive. March 2007 began on a Thursday, so its Sundays were the 4th and the 11th, and
// daylight-saving time starts on the 11th.
const Case Cases[] = {
    // From 2007: second Sunday of March 02:00 to first Sunday of November 02:00.
    {Rule::ByYear, {2007, 3, 10, 12, 0}, false},
    {Rule::ByYear, {2007, 3, 11, 1, 59}, false},
    {Rule::ByYear, {2007, 3, 11, 2, 0}, true},
    {Rule::ByYear, {2007, 3, 12, 0, 0}, true},
    {Rule::ByYear, {2007, 4, 1, 0, 0}, true},
    {Rule::ByYear, {2007, 7, 1, 12, 0}, true},
    {Rule::ByYear, {2007, 11, 3, 23, 30}, true},
    {Rule::ByYear, {2007, 11, 4, 1, 59}, true},
    {Rule::ByYear, {2007, 11, 4, 2, 0}, false},
    {Rule::ByYear, {2007, 11, 5, 0, 0}, false},
    {Rule::ByYear, {2007, 2, 28, 12, 0}, false},
    {Rule::ByYear, {2007, 12, 1, 12, 0}, false},
    {Rule::ByYear, {2024, 3, 10, 1, 59}, false},
    {Rule::ByYear, {2024, 3, 10, 2, 0}, true},
    {Rule::ByYear, {2024, 11, 3, 1, 59}, true},
    {Rule::ByYear, {2024, 11, 3, 2, 0}, false},
    {Rule::ByYear, {2100, 3, 13, 12, 0}, false}, // the second Sunday of March 2100 is the 14th
    {Rule::ByYear, {2100, 3, 14, 2, 0}, true},
    // Until 2006: first Sunday of April 02:00 to last Sunday of October 02:00.
    {Rule::ByYear, {2006, 3, 15, 12, 0}, false},
    {Rule::ByYear, {2006, 4, 1, 23, 0}, false},
    {Rule::ByYear, {2006, 4, 2, 1, 59}, false},
    {Rule::ByYear, {2006, 4, 2, 2, 0}, true},
    {Rule::ByYear, {2006, 4, 3, 0, 0}, true},
    {Rule::ByYear, {2006, 5, 1, 0, 0}, true},
    {Rule::ByYear, {2006, 9, 30, 23, 59}, true},
    {Rule::ByYear, {2006, 10, 28, 23, 30}, true},
    {Rule::ByYear, {2006, 10, 29, 1, 59}, true},
    {Rule::ByYear, {2006, 10, 29, 2, 0}, false},
    {Rule::ByYear, {2006, 11, 1, 12, 0}, false},
    {Rule::ByYear, {2005, 4, 3, 2, 0}, true},
    {Rule::ByYear, {2005, 10, 30, 1, 0}, true},
    {Rule::ByYear, {2005, 10, 30, 2, 0}, false},
    {Rule::ByYear, {1999, 4, 4, 1, 59}, false},
    {Rule::ByYear, {1999, 4, 4, 2, 0}, true},
    {Rule::ByYear, {1999, 10, 31, 1, 59}, true},
    {Rule::ByYear, {1999, 10, 31, 2, 0}, false},
    // Each rule on its own, whatever the year.
    {Rule::Rule2005, {2007, 3, 20, 12, 0}, false},
    {Rule::Rule2005, {2007, 4, 1, 2, 0}, true}, // April 1st 2007 is the first Sunday
    {Rule::Rule2005, {2007, 10, 28, 2, 0}, false},
    {Rule::Rule2007, {2006, 3, 12, 2, 0}, true},
    {Rule::Rule2007, {2006, 3, 12, 1, 59}, false},
    {Rule::Rule2007, {2006, 11, 1, 12, 0}, true},
    {Rule::Rule2007, {2006, 11, 5, 2, 0}, false},
};

TEST(QmfTimeValDst, AppliesOneHourInsideDaylightSavingOnly)
{
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::PrintToString(C.Date));
        QmfTimeVal Val = C.Date;
        // Both values get a weekday before the shift, so that a carry past midnight has a known
        // weekday to move.
        Val.SynthesizeDayOfWeek();
        EXPECT_EQ(Apply(C.Using, Val), C.InDst);
        QmfTimeVal Expected = C.Date;
        Expected.SynthesizeDayOfWeek();
        if (C.InDst) Expected.AddHour(1);
        EXPECT_EQ(Val, Expected);
        // Equality of QmfTimeVal ignores the weekday, so it needs its own check.
        EXPECT_EQ(Val.DayOfWeek, Expected.DayOfWeek);
    }
}

TEST(QmfTimeValDst, NothingHappensWhenNotAsked)
{
    for (const Case& C : Cases) {
        QmfTimeVal Val = C.Date;
        // A false flag overrides the date: rows inside daylight-saving time must also stay
        // unchanged and return false.
        EXPECT_FALSE(Apply(C.Using, Val, false));
        EXPECT_EQ(Val, C.Date);
    }
}

TEST(QmfTimeValDst, SpringForwardAndLateEveningCarry)
{
    // No weekday is set here, so the rule has to find out from the date alone that March 11th is
    // the second Sunday.
    QmfTimeVal Val(2007, 3, 11, 2, 0);
    ASSERT_TRUE(Val.ApplyDST(true));
    EXPECT_EQ(Val, QmfTimeVal(2007, 3, 11, 3, 0));
    // The extra hour carries into October 29th, the day the period ends. The decision rests on the
    // 28th, before the shift, and the weekday goes from 7 (Saturday) to 1 (Sunday).
    QmfTimeVal Evening(2006, 10, 28, 23, 30);
    Evening.SynthesizeDayOfWeek();
    ASSERT_TRUE(Evening.ApplyDST(true));
    EXPECT_EQ(Evening, QmfTimeVal(2006, 10, 29, 0, 30));
    EXPECT_EQ(Evening.DayOfWeek, 1);
}

} // namespace
