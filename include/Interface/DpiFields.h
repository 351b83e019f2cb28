// How a provisioning record is described: one X-macro list of its fields, X(Field, Offset,
// Type, Kind), from which come the packed record (DPI_DEFINE_RECORD), its layout table with the
// name, offset, width and kind of every field (checked at compile time against the record), and
// its conversion between host and network order. Views and tools read the layout table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

// What a field holds and how it travels.
enum class DpiFieldKind : uint8_t
{
    Net,      // 16- or 32-bit integers, in network order on the wire (each element of an array)
    Le,       // 32-bit integers carried as the peers write them (little-endian), never converted
    Byte,     // 8-bit numbers (flags, states, signed samples), never converted
    Text,     // NUL-terminated 8-bit text in a fixed field, never converted
    Bytes,    // opaque bytes (passwords, key values), never converted
    Nested,   // records of their own description, each converted by it
    Reserved, // bytes nobody interprets, passed through
};

struct DpiRecordInfo;

struct DpiFieldInfo
{
    const char* NameP;
    uint32_t Offset;
    // Bytes of the whole field, and its elements (1 for a single value).
    uint32_t Width;
    uint32_t Count;
    DpiFieldKind Kind;
    // The record of each element, for a Nested field.
    const DpiRecordInfo* NestedP;
    // Whether the elements are signed numbers, and whether they are records (NestedP set).
    bool Signed;
    bool IsRecord;

    constexpr uint32_t ElemSize() const { return Width / Count; }
};

struct DpiRecordInfo
{
    const char* NameP;
    uint32_t Size;
    const DpiFieldInfo* FieldsP;
    uint32_t FieldCount;

    const DpiFieldInfo* begin() const { return FieldsP; }
    const DpiFieldInfo* end() const { return FieldsP + FieldCount; }
    // The field of this name, or null.
    const DpiFieldInfo* Field(const char* NameP) const;
};

// Converts the record at RecP between host and network order (the same swap both ways): its Net
// fields and those of its nested records.
void DpiReorder(const DpiRecordInfo& Info, uint8_t* RecP);

namespace DpiFieldDetail {
// A member of type T, for types written as arrays (char[32]).
template <typename T> using Member = T;

template <typename T> using Elem = std::remove_all_extents_t<T>;

template <typename T> constexpr uint32_t CountOf()
{
    return uint32_t(sizeof(T) / sizeof(Elem<T>));
}

template <typename T> constexpr const DpiRecordInfo* NestedOf()
{
    if constexpr (std::is_class_v<Elem<T>>)
        return &Elem<T>::Layout;
    else
        return nullptr;
}
} // namespace DpiFieldDetail

// True when the fields follow each other from offset 0 without a gap and end at the record's
// size, every Net field has elements of 2 or 4 bytes, every Le field of 4 and every Nested
// field of its record's size: with the members declared in this order in a packed record, each
// sits at its offset.
constexpr bool DpiLayoutHolds(const DpiRecordInfo& Info)
{
    uint32_t Next = 0;
    for (uint32_t i = 0; i < Info.FieldCount; ++i) {
        const DpiFieldInfo& F = Info.FieldsP[i];
        if (F.Offset != Next || F.Count == 0 || F.Width % F.Count != 0) return false;
        if (F.Kind == DpiFieldKind::Net && F.ElemSize() != 2 && F.ElemSize() != 4) return false;
        if (F.Kind == DpiFieldKind::Le && F.ElemSize() != 4) return false;
        // IsRecord rather than NestedP's null test, which is no constant under the sanitizers.
        if ((F.Kind == DpiFieldKind::Nested) != F.IsRecord) return false;
        if (F.IsRecord && F.ElemSize() != F.NestedP->Size) return false;
        Next += F.Width;
    }
    return Next == Info.Size;
}

// The expansions of a field row: the member, and its entry in the layout table.
#define DPI_FIELD_MEMBER(Field, Offset, Type, Kind) DpiFieldDetail::Member<Type> Field;
#define DPI_FIELD_INFO(Field, Offset, Type, Kind)                                                  \
    {#Field,                                                                                       \
     Offset,                                                                                       \
     uint32_t(sizeof(Type)),                                                                       \
     DpiFieldDetail::CountOf<Type>(),                                                              \
     DpiFieldKind::Kind,                                                                           \
     DpiFieldDetail::NestedOf<Type>(),                                                             \
     std::is_signed_v<DpiFieldDetail::Elem<Type>>,                                                 \
     std::is_class_v<DpiFieldDetail::Elem<Type>>},

// Defines the record Name of Size bytes from its field list DPI_FIELDS_<Name>(X): the packed
// members, Layout (the table of its fields), Encode (host to network order) and Decode(Len)
// (false when Len is below the record's size, else network to host order). The layout is
// checked when the record is defined.
#define DPI_DEFINE_RECORD(Name, SizeV)                                                             \
    struct __attribute__((packed)) Name                                                            \
    {                                                                                              \
        DPI_FIELDS_##Name(DPI_FIELD_MEMBER)                                                        \
                                                                                                   \
            static constexpr uint32_t Size = SizeV;                                                \
        static constexpr DpiFieldInfo Fields[] = {DPI_FIELDS_##Name(DPI_FIELD_INFO)};              \
        static constexpr DpiRecordInfo Layout{#Name, SizeV, Fields, uint32_t(std::size(Fields))};  \
                                                                                                   \
        void Encode() { DpiReorder(Layout, reinterpret_cast<uint8_t*>(this)); }                    \
        bool Decode(uint32_t Len)                                                                  \
        {                                                                                          \
            if (Len < Size) return false;                                                          \
            DpiReorder(Layout, reinterpret_cast<uint8_t*>(this));                                  \
            return true;                                                                           \
        }                                                                                          \
    };                                                                                             \
    static_assert(sizeof(Name) == SizeV && alignof(Name) == 1,                                     \
                  #Name " is not packed to its size");                                             \
    static_assert(DpiLayoutHolds(Name::Layout), #Name "'s fields do not match their offsets");
