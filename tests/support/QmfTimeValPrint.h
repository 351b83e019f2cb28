// Readable failure messages for calendar values: "2007-03-11 02:00:00 dow 1".
#pragma once

#include "Qmf/QmfTimeVal.h"

#include <cstdio>
#include <ostream>

// Formats a calendar value into a bounded buffer and streams it, as GoogleTest does when an
// assertion on such values fails.
inline void PrintTo(const QmfTimeVal& Val, std::ostream* OsP)
{
    char Text[48];
    std::snprintf(Text, sizeof Text, "%04u-%02u-%02u %02u:%02u:%02u dow %u", Val.Year, Val.Month,
                  Val.Day, Val.Hour, Val.Minute, Val.Second, Val.DayOfWeek);
    *OsP << Text;
}
