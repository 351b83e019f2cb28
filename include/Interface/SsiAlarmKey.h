// The key of an alarm: code, module and location, with its two text forms and its wire order.
#pragma once

#include "Qmf/QmfXdr.h"

#include <cstddef>
#include <cstdint>

struct SsiAlarmKey
{
    // Room for the longest text of each form, terminator included.
    static constexpr size_t IdentitySize = 48;
    static constexpr size_t TextKeySize = 25;

    uint32_t Code;
    uint32_t Module; // module identifier, see SsiModuleName
    uint32_t Location;

    // "(Code=0x%08x Mod=%02u Loc=%02u)", cut to Len; returns BufP.
    const char* Identity(char* BufP, size_t Len) const;
    // "%08x%02x%02x": code, module, location in hexadecimal, cut to Len; returns BufP.
    const char* TextKey(char* BufP, size_t Len) const;
    // Reads a text key: clears the key, then shifts hexadecimal digits into Code (the first 8),
    // Module (the next 2) and Location (the next 2). True only when 12 digits were read; reading
    // stops after 12 characters, at the end of the text, or at a character that is not a
    // hexadecimal digit.
    bool ImportTextKey(const char* TextP);

    friend bool operator==(const SsiAlarmKey& a, const SsiAlarmKey& b)
    {
        return a.Code == b.Code && a.Module == b.Module && a.Location == b.Location;
    }
    friend bool operator!=(const SsiAlarmKey& a, const SsiAlarmKey& b) { return !(a == b); }
    // Code first, then module, then location.
    friend bool operator<(const SsiAlarmKey& a, const SsiAlarmKey& b)
    {
        if (a.Code != b.Code) return a.Code < b.Code;
        if (a.Module != b.Module) return a.Module < b.Module;
        return a.Location < b.Location;
    }
};
static_assert(sizeof(SsiAlarmKey) == 12);

inline void QmfToXdr(SsiAlarmKey* KeyP)
{
    QmfByteSwap(&KeyP->Code);
    QmfByteSwap(&KeyP->Module);
    QmfByteSwap(&KeyP->Location);
}

inline void QmfFromXdr(SsiAlarmKey* KeyP)
{
    QmfToXdr(KeyP);
}
