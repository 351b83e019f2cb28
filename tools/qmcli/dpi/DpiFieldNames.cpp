// The enumerations of record fields, taken from the row views' property lists.
#include "qmcli/dpi/DpiFieldNames.h"

#include "Tavrin/DpiViews.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstring>
#include <map>

using namespace Tavrin::QuillmorDotNet;

namespace {

using FieldKey = std::pair<std::string, std::string>;

// Tells at compile time whether a property's shape is an enumeration. This general case has no
// Enum member, so Enum may be named only behind a test of Is.
template <typename Shape> struct ShapeEnum
{
    static constexpr bool Is = false;
};
template <typename E> struct ShapeEnum<DpiEnumAs<E>>
{
    static constexpr bool Is = true;
    using Enum = E;
};

// Being a template matters: for a shape that is no enumeration the branch is discarded without
// being instantiated, and the missing Enum is no error.
template <typename Shape>
void Note(std::map<FieldKey, CDpiFieldNames>& Out, const DpiRecordInfo& Record, const char* FieldP)
{
    if constexpr (ShapeEnum<Shape>::Is) {
        using Info = DpiEnumInfo<typename ShapeEnum<Shape>::Enum>;
        CDpiFieldNames Names{Info::Flags, {}};
        for (const auto& Entry : Info::Names)
            Names.Members.emplace_back(Entry.NameP, uint32_t(Entry.Value));
        // A later property on the same record and field replaces the names noted earlier.
        Out[{Record.NameP, FieldP}] = std::move(Names);
    }
}

// Uses Out and Layout by name, so both must be in scope where a view's list expands: Layout comes
// from QM_CLI_NOTE_VIEW, Out from the lambda in AllNames.
#define QM_CLI_NOTE_P(Property, Field, Shape, Param) Note<Shape>(Out, Layout, #Field);
// This kind of property and the next expand to nothing, so they add no names to the map.
#define QM_CLI_NOTE_I(Property, Field, Shape, Param)
#define QM_CLI_NOTE_S(Property, Field, View)
#define QM_CLI_NOTE_VIEW(View, Record)                                                             \
    {                                                                                              \
        const DpiRecordInfo& Layout = Record::Layout;                                              \
        DPI_VIEW_##View(QM_CLI_NOTE_P, QM_CLI_NOTE_I, QM_CLI_NOTE_S)                               \
    }
// The leading :: takes the record type from the global namespace, whatever the namespace opened
// above declares under the same name.
#define QM_CLI_NOTE_ROW_VIEW(Cltn, View, Record) QM_CLI_NOTE_VIEW(View, ::Record)

// Built on the first call and not changed afterwards, so the pointers that DpiFieldNames returns
// into it stay valid while the program runs.
const std::map<FieldKey, CDpiFieldNames>& AllNames()
{
    static const std::map<FieldKey, CDpiFieldNames> Names = [] {
        std::map<FieldKey, CDpiFieldNames> Out;
        DPI_NESTED_VIEWS(QM_CLI_NOTE_VIEW)
        DPI_COLLECTIONS(QM_CLI_NOTE_ROW_VIEW)
        return Out;
    }();
    return Names;
}

// Should two members differ only in case, the first one listed wins.
std::optional<uint32_t> MemberValue(const CDpiFieldNames& Names, const std::string& Name)
{
    const std::string Lower = CLI::detail::to_lower(Name);
    for (const auto& [Member, Value] : Names.Members)
        if (CLI::detail::to_lower(Member) == Lower) return Value;
    return std::nullopt;
}

} // namespace

const CDpiFieldNames* DpiFieldNames(const DpiRecordInfo& Record, const DpiFieldInfo& Field)
{
    const auto Found = AllNames().find({Record.NameP, Field.NameP});
    return Found == AllNames().end() ? nullptr : &Found->second;
}

std::string DpiNamesText(const CDpiFieldNames& Names, uint32_t Value)
{
    if (!Names.Flags) {
        for (const auto& [Member, V] : Names.Members)
            if (V == Value) return Member;
        return "";
    }
    std::string Text;
    uint32_t Left = Value;
    for (const auto& [Member, V] : Names.Members) {
        // A member counts only when all its bits are set, and zero members are skipped because
        // they would match any value. With A = 1 and B = 2, the value 11 gives "A, B, 0x8". The
        // test looks at Value and not at Left, so members with overlapping bits are all named.
        if (V == 0 || (Value & V) != V) continue;
        Text += (Text.empty() ? "" : ", ") + Member;
        Left &= ~V;
    }
    if (Left) {
        // The longest text, "0xFFFFFFFF", takes 11 characters with its terminator.
        char Hex[16];
        std::snprintf(Hex, sizeof Hex, "0x%X", Left);
        Text += (Text.empty() ? "" : ", ") + std::string(Hex);
    }
    return Text;
}

std::optional<uint32_t> DpiNamesValue(const CDpiFieldNames& Names, const std::string& Text)
{
    if (!Names.Flags) return MemberValue(Names, Text);
    uint32_t Value = 0;
    size_t From = 0;
    while (true) {
        const size_t Comma = Text.find(',', From);
        // For the last name Comma is npos, and substr cuts the oversized length at the end of the
        // text. In "Fixed,SyncHix" the comma is at 5, so the next name starts at 6.
        const std::optional<uint32_t> V = MemberValue(Names, Text.substr(From, Comma - From));
        // One unknown name rejects the whole text, so the caller never gets a value made of only
        // some of the names.
        if (!V) return std::nullopt;
        Value |= *V;
        if (Comma == std::string::npos) return Value;
        From = Comma + 1;
    }
}

std::string DpiNamesExpected(const CDpiFieldNames& Names)
{
    std::string List;
    for (const auto& Member : Names.Members)
        List += (List.empty() ? "" : ", ") + Member.first;
    return Names.Flags ? "names of " + List + " separated by commas" : "one of " + List;
}
