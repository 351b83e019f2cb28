// Building blocks shared by every result-code family: the entry record, the lookup, and the
// macros that turn one code table into native constants, a public enumeration and a name table.
#pragma once

#include <cstddef>
#include <cstdint>

struct QmfCodeEntry
{
    const char* Name;
    uint32_t Value;
    const char* Meaning;
};

// First entry with the value (a value listed under two names reports the first), or null.
const QmfCodeEntry* QmfFindCode(const QmfCodeEntry* TableP, size_t Count, uint32_t Value);

#define QMF_CODE_CONSTANT(Name, Value, Meaning) constexpr uint32_t Name = Value;
#define QMF_CODE_ENUMERATOR(Name, Value, Meaning) Name = Value,
#define QMF_CODE_ENTRY(Name, Value, Meaning) {#Name, Value, Meaning},

// Declares `const char* <Family>Name(uint32_t)` and `<Family>Meaning(uint32_t)`: the member name
// and meaning of a code of the family, null for a value the family does not define.
#define QMF_DECLARE_CODE_FAMILY(Family)                                                            \
    const char* Family##Name(uint32_t Code);                                                       \
    const char* Family##Meaning(uint32_t Code);                                                    \
    const QmfCodeEntry* Family##Entries(size_t* CountP);

#define QMF_DEFINE_CODE_FAMILY(Family, TABLE)                                                      \
    namespace {                                                                                    \
    const QmfCodeEntry k##Family##Table[] = {TABLE(QMF_CODE_ENTRY)};                               \
    }                                                                                              \
    const QmfCodeEntry* Family##Entries(size_t* CountP)                                            \
    {                                                                                              \
        *CountP = sizeof(k##Family##Table) / sizeof(k##Family##Table[0]);                          \
        return k##Family##Table;                                                                   \
    }                                                                                              \
    const char* Family##Name(uint32_t Code)                                                        \
    {                                                                                              \
        const QmfCodeEntry* EntryP = QmfFindCode(                                                  \
            k##Family##Table, sizeof(k##Family##Table) / sizeof(k##Family##Table[0]), Code);       \
        return EntryP ? EntryP->Name : nullptr;                                                    \
    }                                                                                              \
    const char* Family##Meaning(uint32_t Code)                                                     \
    {                                                                                              \
        const QmfCodeEntry* EntryP = QmfFindCode(                                                  \
            k##Family##Table, sizeof(k##Family##Table) / sizeof(k##Family##Table[0]), Code);       \
        return EntryP ? EntryP->Meaning : nullptr;                                                 \
    }
