// The subject keys of a log entry: up to four (type, value) pairs.
#pragma once

#include "Qmf/QmfLogRow.h"

#include <cstdint>

// A plain value of 24 bytes; a new set is all zero.
struct CQmfLogKeySet
{
    char KeyTypes[QmfLogKeyCount];
    uint32_t KeyValues[QmfLogKeyCount];
    uint32_t Count; // pairs in use

    // Adds a pair; false when the set is full or Type is the zero character.
    bool Add(char Type, uint32_t Value);
    // Key[i] becomes the value of the first pair whose type is KeyTypeP[i], or 0; KeyTypeP holds
    // up to 4 characters and ends early at a zero character.
    void Emit(uint32_t Key[QmfLogKeyCount], const char* KeyTypeP) const;
};

static_assert(sizeof(CQmfLogKeySet) == 24, "a key set is 24 bytes");
