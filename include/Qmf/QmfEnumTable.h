// Name tables of enumerations, made from their X-macro lists: the name of a member, the member
// of a name, and the names in order for help texts.
#pragma once

#include <cctype>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

template <typename E> struct TQmfEnumName
{
    E Value;
    const char* NameP;
};

// The name of Value, or null for a value that names no member.
template <typename E, size_t N>
constexpr const char* QmfEnumName(const TQmfEnumName<E> (&Table)[N], E Value)
{
    for (const TQmfEnumName<E>& Entry : Table)
        if (Entry.Value == Value) return Entry.NameP;
    return nullptr;
}

// The member of that name, compared without regard to case; empty for an unknown name.
template <typename E, size_t N>
std::optional<E> QmfEnumFromName(const TQmfEnumName<E> (&Table)[N], std::string_view Name)
{
    for (const TQmfEnumName<E>& Entry : Table) {
        const std::string_view Candidate(Entry.NameP);
        if (Candidate.size() != Name.size()) continue;
        size_t i = 0;
        while (i < Name.size() && std::tolower(static_cast<unsigned char>(Candidate[i])) ==
                                      std::tolower(static_cast<unsigned char>(Name[i])))
            ++i;
        if (i == Name.size()) return Entry.Value;
    }
    return std::nullopt;
}

// "Clear, Info, Minor" with Separator ", ".
template <typename E, size_t N>
std::string QmfEnumNames(const TQmfEnumName<E> (&Table)[N], std::string_view Separator = ", ")
{
    std::string Out;
    for (const TQmfEnumName<E>& Entry : Table) {
        if (!Out.empty()) Out += Separator;
        Out += Entry.NameP;
    }
    return Out;
}
