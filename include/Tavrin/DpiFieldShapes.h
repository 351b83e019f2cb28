// How a row view's property reads and writes its record field: one shape per kind of property
// (numbers, texts, bytes, masked bits, enumerations, arrays). A shape is given the field's
// member type M and the address of the field (or of one element of an array field) in a
// decoded record; values are copied in and out, never read in place, since records are packed.
// The checks raise the argument errors of the public classes with their texts.
#pragma once

#include "Tavrin/StringArg.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace Tavrin::QuillmorDotNet {

// The names a property's errors give: the property (range errors) and the parameter of its
// setter (null and length errors).
struct DpiNames
{
    const char* PropertyP;
    const char* ParamP;
};

namespace DpiShapeCheck {
// ArgumentOutOfRangeException for Property, "<Property> must be between <Min> and <Max>." with
// thousands separators ("DeviceId must be between 0 and 4,294,967,295.").
void Range(int64_t Value, int64_t Min, int64_t Max, const char* PropertyP);
// ArgumentOutOfRangeException for Property, "<Property> must be non-negative.".
void NonNegative(int64_t Value, const char* PropertyP);
// The index as a number below Count; otherwise ArgumentOutOfRangeException for FieldP, "Valid
// index values are 0 through <Count - 1>.".
uint32_t Index(int64_t Index, uint32_t Count, const char* FieldP);
// The text and its length, at most MaxLen; a null text raises ArgumentNullException
// ("<Param> cannot be null."), a longer one ArgumentOutOfRangeException ("<Param> has a
// maximum length of <MaxLen> characters.").
size_t Text(StringArg Text, size_t MaxLen, const char* ParamP);
// The size of an array argument, at most MaxLen: null raises ArgumentNullException, a longer
// one ArgumentOutOfRangeException ("<Param> has a maximum number of <MaxLen> elements.").
size_t Array(const void* ArrayP, size_t Size, size_t MaxLen, const char* ParamP);
} // namespace DpiShapeCheck

namespace DpiShapeDetail {
template <typename M> using Elem = std::remove_all_extents_t<M>;
template <typename M> constexpr size_t CountOf = sizeof(M) / sizeof(Elem<M>);

template <typename T> T Load(const uint8_t* P)
{
    T Value;
    std::memcpy(&Value, P, sizeof Value);
    return Value;
}
template <typename T> void Store(uint8_t* P, T Value)
{
    std::memcpy(P, &Value, sizeof Value);
}
// Checks Value against the range of the integer type T.
template <typename T> void CheckFits(int64_t Value, const char* PropertyP)
{
    DpiShapeCheck::Range(Value, int64_t(std::numeric_limits<T>::min()),
                         int64_t(std::numeric_limits<T>::max()), PropertyP);
}
} // namespace DpiShapeDetail

// An integer, as a 64-bit number; set within the range of its width and sign.
struct DpiNum
{
    template <typename M> using Value = int64_t;
    template <typename M> using Arg = int64_t;
    template <typename M> static int64_t Get(const uint8_t* P)
    {
        return int64_t(DpiShapeDetail::Load<M>(P));
    }
    template <typename M> static void Set(uint8_t* P, int64_t V, DpiNames N)
    {
        DpiShapeDetail::CheckFits<M>(V, N.PropertyP);
        DpiShapeDetail::Store(P, M(V));
    }
};

// An integer whose setter checks only the sign and keeps the low bits.
struct DpiNonNegative
{
    template <typename M> using Value = int64_t;
    template <typename M> using Arg = int64_t;
    template <typename M> static int64_t Get(const uint8_t* P) { return DpiNum::Get<M>(P); }
    template <typename M> static void Set(uint8_t* P, int64_t V, DpiNames N)
    {
        DpiShapeCheck::NonNegative(V, N.PropertyP);
        DpiShapeDetail::Store(P, M(V));
    }
};

// An integer read as the enumeration E.
template <typename E> struct DpiEnumAs
{
    template <typename M> using Value = E;
    template <typename M> using Arg = E;
    template <typename M> static E Get(const uint8_t* P) { return E(DpiShapeDetail::Load<M>(P)); }
    template <typename M> static void Set(uint8_t* P, E V, DpiNames)
    {
        DpiShapeDetail::Store(P, M(V));
    }
};

// The bits of Mask (low bits from bit 0) of an integer; set from 0 to Mask, keeping the others.
template <uint32_t Mask> struct DpiLowBits
{
    template <typename M> using Value = int64_t;
    template <typename M> using Arg = int64_t;
    template <typename M> static int64_t Get(const uint8_t* P)
    {
        return int64_t(DpiShapeDetail::Load<M>(P) & Mask);
    }
    template <typename M> static void Set(uint8_t* P, int64_t V, DpiNames N)
    {
        DpiShapeCheck::Range(V, 0, Mask, N.PropertyP);
        const M Old = DpiShapeDetail::Load<M>(P);
        DpiShapeDetail::Store(P, M((Old & ~M(Mask)) | M(V)));
    }
};

// The bits of Mask of an integer read as the enumeration E whose members are those bits; set
// keeping the other bits.
template <typename E, uint32_t Mask> struct DpiMaskedEnum
{
    template <typename M> using Value = E;
    template <typename M> using Arg = E;
    template <typename M> static E Get(const uint8_t* P)
    {
        return E(DpiShapeDetail::Load<M>(P) & Mask);
    }
    template <typename M> static void Set(uint8_t* P, E V, DpiNames)
    {
        const M Old = DpiShapeDetail::Load<M>(P);
        DpiShapeDetail::Store(P, M((Old & ~M(Mask)) | (M(V) & M(Mask))));
    }
};

// One bit of an integer as a boolean.
template <uint32_t Bit> struct DpiFlagBit
{
    template <typename M> using Value = bool;
    template <typename M> using Arg = bool;
    template <typename M> static bool Get(const uint8_t* P)
    {
        return (DpiShapeDetail::Load<M>(P) & Bit) != 0;
    }
    template <typename M> static void Set(uint8_t* P, bool V, DpiNames)
    {
        const M Old = DpiShapeDetail::Load<M>(P);
        DpiShapeDetail::Store(P, M(V ? (Old | M(Bit)) : (Old & ~M(Bit))));
    }
};

// A byte read as a boolean: set as 1 or 0.
struct DpiBool
{
    template <typename M> using Value = bool;
    template <typename M> using Arg = bool;
    template <typename M> static bool Get(const uint8_t* P)
    {
        return DpiShapeDetail::Load<M>(P) != 0;
    }
    template <typename M> static void Set(uint8_t* P, bool V, DpiNames)
    {
        DpiShapeDetail::Store(P, M(V ? 1 : 0));
    }
};

// A NUL-terminated text in a fixed field: read up to its terminator (or the field's end), set
// with at most the field's length minus the terminator, the rest of the field cleared.
struct DpiText
{
    template <typename M> using Value = std::string;
    template <typename M> using Arg = StringArg;
    template <typename M> static std::string Get(const uint8_t* P)
    {
        const auto* TextP = reinterpret_cast<const char*>(P);
        size_t Len = 0;
        while (Len < sizeof(M) && TextP[Len])
            ++Len;
        return std::string(TextP, Len);
    }
    template <typename M> static void Set(uint8_t* P, StringArg V, DpiNames N)
    {
        const size_t Len = DpiShapeCheck::Text(V, sizeof(M) - 1, N.ParamP);
        std::memset(P, 0, sizeof(M));
        std::memcpy(P, V.c_str(), Len);
    }
};

// An array field as a vector of ValueT, one element each: bytes (ValueT uint8_t), characters
// (char) or numbers (int64_t, each checked against the element's range). Set copies the given
// elements and clears the rest; more than the field holds is refused.
template <typename ValueT> struct DpiArray
{
    template <typename M> using Value = std::vector<ValueT>;
    template <typename M> using Arg = const std::vector<ValueT>*;
    template <typename M> static std::vector<ValueT> Get(const uint8_t* P)
    {
        using namespace DpiShapeDetail;
        std::vector<ValueT> Out(CountOf<M>);
        for (size_t i = 0; i < Out.size(); ++i)
            Out[i] = ValueT(Load<Elem<M>>(P + i * sizeof(Elem<M>)));
        return Out;
    }
    template <typename M> static void Set(uint8_t* P, const std::vector<ValueT>* V, DpiNames N)
    {
        using namespace DpiShapeDetail;
        const size_t Count = DpiShapeCheck::Array(V, V ? V->size() : 0, CountOf<M>, N.ParamP);
        if constexpr (std::is_same_v<ValueT, int64_t>)
            for (size_t i = 0; i < Count; ++i)
                CheckFits<Elem<M>>((*V)[i], N.PropertyP);
        std::memset(P, 0, sizeof(M));
        for (size_t i = 0; i < Count; ++i)
            Store(P + i * sizeof(Elem<M>), Elem<M>((*V)[i]));
    }
};

using DpiBytes = DpiArray<uint8_t>;
using DpiChars = DpiArray<char>;
using DpiNumbers = DpiArray<int64_t>;

// A counted field given by its length byte: the length L, then Capacity bytes of which the first
// L are the value, as text (ValueT char) or bytes (uint8_t). Set stores the length and the bytes
// and clears the rest; more than Capacity is refused.
template <size_t Capacity, typename ValueT> struct DpiCounted
{
    using Whole =
        std::conditional_t<std::is_same_v<ValueT, char>, std::string, std::vector<uint8_t>>;
    using Given = std::conditional_t<std::is_same_v<ValueT, char>, StringArg, const Whole*>;
    template <typename M> using Value = Whole;
    template <typename M> using Arg = Given;
    template <typename M> static Whole Get(const uint8_t* P)
    {
        const size_t Len = P[0] < Capacity ? P[0] : Capacity;
        return Whole(P + 1, P + 1 + Len);
    }
    template <typename M> static void Set(uint8_t* P, Given V, DpiNames N)
    {
        static_assert(std::is_same_v<M, uint8_t> && Capacity < 256, "a length byte");
        size_t Len;
        const uint8_t* FromP;
        if constexpr (std::is_same_v<ValueT, char>) {
            Len = DpiShapeCheck::Text(V, Capacity, N.ParamP);
            FromP = reinterpret_cast<const uint8_t*>(V.c_str());
        } else {
            Len = DpiShapeCheck::Array(V, V ? V->size() : 0, Capacity, N.ParamP);
            FromP = Len ? V->data() : nullptr;
        }
        std::memset(P, 0, Capacity + 1);
        P[0] = uint8_t(Len);
        if (Len) std::memcpy(P + 1, FromP, Len);
    }
};

} // namespace Tavrin::QuillmorDotNet
