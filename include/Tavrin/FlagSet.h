// The operators of a public flag set, an enum class whose members are bits: |, &, ~, |= and &=.
#pragma once

#include <type_traits>

// Use it right after the enum, in the enum's own namespace, so that argument lookup finds the
// operators from elsewhere. An enum class has no bit operators of its own, hence the casts to the
// underlying type and back. The order inside matters, as |= and &= call the | and & defined before
// them. ~ also sets bits that no member names, so it serves to clear flags: 0x03 & ~0x01 gives
// 0x02. The result of & is still a Flags, which does not convert to bool, so a test has to compare
// it with a Flags value. Being constexpr, the functions are implicitly inline and can sit in a
// header.
#define QUILLMOR_FLAG_SET(Flags)                                                                   \
    constexpr Flags operator|(Flags A, Flags B)                                                    \
    {                                                                                              \
        using Bits = std::underlying_type_t<Flags>;                                                \
        return static_cast<Flags>(static_cast<Bits>(A) | static_cast<Bits>(B));                    \
    }                                                                                              \
    constexpr Flags operator&(Flags A, Flags B)                                                    \
    {                                                                                              \
        using Bits = std::underlying_type_t<Flags>;                                                \
        return static_cast<Flags>(static_cast<Bits>(A) & static_cast<Bits>(B));                    \
    }                                                                                              \
    constexpr Flags operator~(Flags A)                                                             \
    {                                                                                              \
        return static_cast<Flags>(~static_cast<std::underlying_type_t<Flags>>(A));                 \
    }                                                                                              \
    constexpr Flags& operator|=(Flags& A, Flags B)                                                 \
    {                                                                                              \
        return A = A | B;                                                                          \
    }                                                                                              \
    constexpr Flags& operator&=(Flags& A, Flags B)                                                 \
    {                                                                                              \
        return A = A & B;                                                                          \
    }
