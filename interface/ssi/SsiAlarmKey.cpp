// Text forms of the alarm key.
#include "Interface/SsiAlarmKey.h"

#include <cstdio>

namespace {

// Value of a hexadecimal digit, or -1.
int HexDigit(char C)
{
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    return -1;
}

} // namespace

const char* SsiAlarmKey::Identity(char* BufP, size_t Len) const
{
    std::snprintf(BufP, Len, "(Code=0x%08x Mod=%02u Loc=%02u)", Code, Module, Location);
    return BufP;
}

const char* SsiAlarmKey::TextKey(char* BufP, size_t Len) const
{
    // The widths are minimums, so Module and Location must stay below 256 for ImportTextKey to
    // read the text back.
    std::snprintf(BufP, Len, "%08x%02x%02x", Code, Module, Location);
    return BufP;
}

bool SsiAlarmKey::ImportTextKey(const char* TextP)
{
    Code = Module = Location = 0;
    if (!TextP) return false;
    int Read = 0;
    for (; Read < 12 && TextP[Read]; ++Read) {
        const int Digit = HexDigit(TextP[Read]);
        if (Digit < 0) return false;
        // Digits 0 to 7 go to Code, 8 and 9 to Module, 10 and 11 to Location. Each shifts its
        // field by four bits, so "1f" builds 1, then 0x1f.
        uint32_t* FieldP = Read < 8 ? &Code : Read < 10 ? &Module : &Location;
        *FieldP = (*FieldP << 4) | uint32_t(Digit);
    }
    return Read == 12;
}
