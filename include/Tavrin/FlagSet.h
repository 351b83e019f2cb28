// QUILLMOR_FLAG_SET: the bitwise operators of a public enumeration that is a set of flags.
#pragma once

#include <cstdint>

// Declares |, &, ~, |= and &= for Flags, an enum class over uint32_t, at the enumeration's own
// namespace scope.
#define QUILLMOR_FLAG_SET(Flags)                                                                   \
    constexpr Flags operator|(Flags A, Flags B)                                                    \
    {                                                                                              \
        return static_cast<Flags>(static_cast<uint32_t>(A) | static_cast<uint32_t>(B));            \
    }                                                                                              \
    constexpr Flags operator&(Flags A, Flags B)                                                    \
    {                                                                                              \
        return static_cast<Flags>(static_cast<uint32_t>(A) & static_cast<uint32_t>(B));            \
    }                                                                                              \
    constexpr Flags operator~(Flags A)                                                             \
    {                                                                                              \
        return static_cast<Flags>(~static_cast<uint32_t>(A));                                      \
    }                                                                                              \
    constexpr Flags& operator|=(Flags& A, Flags B)                                                 \
    {                                                                                              \
        return A = A | B;                                                                          \
    }                                                                                              \
    constexpr Flags& operator&=(Flags& A, Flags B)                                                 \
    {                                                                                              \
        return A = A & B;                                                                          \
    }
