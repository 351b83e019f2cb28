// How the values that every command family shows read as text and as JSON (see docs/cli-json.md):
// result codes, times, enumerations, modules and module sets; and module sets read from the
// command line.
#pragma once

#include "Qmf/QmfEnumTable.h"
#include "Tavrin/ModuleType.h"
#include "Tavrin/QmStringList.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

// The low 32 bits of a number that the server sends in 32 bits and that some events give
// sign-extended (codes, alarm locations, counts and times): the unsigned number it is.
uint32_t QmcliUnsigned32(int64_t Value);

// Codes are 32-bit: they are read as QmcliUnsigned32 says.
// "Success" for 0, the library's name of any other code ("BadAccount"), or null.
const char* QmcliCodeName(int64_t Code);
// "0x4110010E".
std::string QmcliCodeHex(int64_t Code);
// "BadAccount (0x41100203)", or the hex alone for a code the library does not name.
std::string QmcliCodeText(int64_t Code);
// {"code": 1092616707, "hex": "0x41100203", "name": "BadAccount"}; name null when unnamed.
nlohmann::json QmcliCodeJson(int64_t Code);
// The three members of QmcliCodeJson added to Object, which is about that code (an error).
void QmcliAddCode(nlohmann::json& Object, int64_t Code);

// Times are Unix seconds; 0 means that the time was not known.
// "2024-05-01 14:00:00" in the local time zone; "-" for 0.
std::string QmcliLocalTime(int64_t Unix);
// {"utc": "2024-05-01T12:00:00Z", "unix": 1714564800}; utc null for 0.
nlohmann::json QmcliTimeJson(int64_t Unix);

// {"value": 4, "name": "Critical"}; name null for a value that names no member.
template <typename E, size_t N>
nlohmann::json QmcliEnumJson(const TQmfEnumName<E> (&Names)[N], E Value)
{
    const char* NameP = QmfEnumName(Names, Value);
    return {{"value", uint32_t(Value)},
            {"name", NameP ? nlohmann::json(NameP) : nlohmann::json(nullptr)}};
}
// The name of an enumeration's JSON form, or its number when it has none.
std::string QmcliEnumText(const nlohmann::json& Enum);

nlohmann::json QmcliModuleJson(Tavrin::QuillmorDotNet::ModuleType Module);
// {"mask": 3, "names": ["System", "Core"]}: the named modules whose bits are set.
nlohmann::json QmcliModuleMaskJson(Tavrin::QuillmorDotNet::ModuleMask Mask);
// "all", "none" or the names ("System, Core"), with "0x..." for bits that name no module.
std::string QmcliModuleMaskText(const nlohmann::json& Mask);
// A module set: "all", "none", a number (0x… for hexadecimal) or module names separated by
// commas; empty for anything else.
std::optional<Tavrin::QuillmorDotNet::ModuleMask> QmcliParseModules(const std::string& Text);
// A whole unsigned number, decimal or with 0x hexadecimal; empty for anything else.
std::optional<uint64_t> QmcliParseNumber(const std::string& Text);

// The names of a list as a JSON array, and printed one a line.
nlohmann::json QmcliNamesJson(Tavrin::QuillmorDotNet::QmStringList& List);
void QmcliPrintNames(std::ostream& Out, const nlohmann::json& Names);
