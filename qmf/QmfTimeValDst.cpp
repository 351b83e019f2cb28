// United States daylight-saving rules of QmfTimeVal: until 2006 from the first Sunday of April
// to the last Sunday of October, from 2007 from the second Sunday of March to the first Sunday
// of November; the change happens at 02:00.
#include "Qmf/QmfTimeVal.h"

#include "qmf/QmfCalendar.h"

using namespace QmfCalendar;

namespace {

constexpr uint8_t SwitchHour = 2;

// On the day DST begins it holds from 02:00 on; on the day it ends, until 02:00.
bool FromSwitch(const QmfTimeVal& Val, unsigned SwitchDay)
{
    return Val.Day > SwitchDay || (Val.Day == SwitchDay && Val.Hour >= SwitchHour);
}

bool UntilSwitch(const QmfTimeVal& Val, unsigned SwitchDay)
{
    return Val.Day < SwitchDay || (Val.Day == SwitchDay && Val.Hour < SwitchHour);
}

} // namespace

bool QmfTimeVal::InDst2005() const
{
    if (Month >= 5 && Month <= 9) return true;
    if (Month == 4) return FromSwitch(*this, NthSunday(Year, 4, 1));
    if (Month == 10) return UntilSwitch(*this, LastSunday(Year, 10, 31));
    return false;
}

bool QmfTimeVal::InDst2007() const
{
    if (Month >= 4 && Month <= 10) return true;
    if (Month == 3) return FromSwitch(*this, NthSunday(Year, 3, 2));
    if (Month == 11) return UntilSwitch(*this, NthSunday(Year, 11, 1));
    return false;
}

bool QmfTimeVal::AddHourIf(bool InDst)
{
    return InDst && AddHour(1);
}

bool QmfTimeVal::ApplyDST(bool Apply)
{
    if (!Apply) return false;
    return Year >= 2007 ? ApplyDST2007(true) : ApplyDST2005(true);
}

bool QmfTimeVal::ApplyDST2005(bool Apply)
{
    return Apply && AddHourIf(InDst2005());
}

bool QmfTimeVal::ApplyDST2007(bool Apply)
{
    return Apply && AddHourIf(InDst2007());
}
