// How system status values read as JSON and text, and how they are read from the command line.
#include "qmcli/ssi/SsiValueText.h"

#include "Interface/SsiAlarmKey.h"
#include "qmcli/ValueForms.h"

#include <cstdio>
#include <iterator>

using namespace Tavrin::QuillmorDotNet;

// Turns alarm keys and alarms into JSON, that JSON into text, and command line arguments back into
// keys and levels. SsiAlarmJson extends the object SsiKeyJson makes, and the text functions read
// those objects and not the interface's types, so they need each member the JSON functions set.
// The parsing functions return an empty optional for input they refuse and leave the message to
// the caller.
nlohmann::json SsiKeyJson(const AlarmKey& Key)
{
    const uint32_t Module = uint32_t(Key.Module());
    const uint32_t Location = QmcliUnsigned32(Key.Location());
    nlohmann::json Text = nullptr;
    // The text key is 8 + 2 + 2 hexadecimal digits: code 0x80000001, module 9 and location 3 give
    // "800000010903". A module of 0x100 would print three digits and shift the rest, so the key
    // then stays null.
    if (Module <= 0xFF && Location <= 0xFF) {
        char Digits[16];
        std::snprintf(Digits, sizeof Digits, "%08x%02x%02x", unsigned{QmcliUnsigned32(Key.Code())},
                      unsigned{Module}, unsigned{Location});
        Text = Digits;
    }
    nlohmann::json Doc = {{"key", Text}};
    QmcliAddCode(Doc, Key.Code());
    Doc["module"] = QmcliModuleJson(Key.Module());
    Doc["location"] = Location;
    return Doc;
}

nlohmann::json SsiAlarmJson(const SsiAlarmData& A)
{
    nlohmann::json Doc = SsiKeyJson(A.Key());
    Doc["level"] = QmcliEnumJson(SsiAlarmLevelNames, A.Level());
    Doc["count"] = QmcliUnsigned32(A.Count());
    Doc["created"] = QmcliTimeJson(QmcliUnsigned32(A.CreateTimestamp()));
    Doc["changed"] = QmcliTimeJson(QmcliUnsigned32(A.ChangeTimestamp()));
    return Doc;
}

std::string SsiKeyText(const nlohmann::json& Key)
{
    // The const operator[] of the JSON library does not add a missing member, so Key must hold
    // hex, module and location.
    return Key["hex"].get<std::string>() + ' ' + QmcliEnumText(Key["module"]) + '/' +
           std::to_string(Key["location"].get<uint32_t>());
}

std::string SsiAlarmText(const nlohmann::json& A)
{
    const nlohmann::json& Key = A["key"];
    // Twelve dashes stand in for a null key, so the columns after it stay aligned.
    return (Key.is_string() ? Key.get<std::string>() : std::string(12, '-')) + "  " +
           A["hex"].get<std::string>() + "  " + QmcliEnumText(A["module"]) + '/' +
           std::to_string(A["location"].get<uint32_t>()) + "  " + QmcliEnumText(A["level"]) +
           "  x" + std::to_string(A["count"].get<uint32_t>()) + "  created " +
           QmcliLocalTime(A["created"]["unix"].get<int64_t>()) + "  changed " +
           QmcliLocalTime(A["changed"]["unix"].get<int64_t>());
}

std::optional<SsiAlarmLevel> SsiParseLevel(const std::string& Text)
{
    if (const std::optional<SsiAlarmLevel> Level = QmfEnumFromName(SsiAlarmLevelNames, Text))
        return Level;
    const std::optional<uint64_t> V = QmcliParseNumber(Text);
    // The range is checked before the cast, or 0x100000001 would pass as 1; a number without an
    // entry in the table is refused too.
    if (V && *V <= 0xFFFFFFFF && QmfEnumName(SsiAlarmLevelNames, SsiAlarmLevel(uint32_t(*V))))
        return SsiAlarmLevel(uint32_t(*V));
    return std::nullopt;
}

std::string SsiLevelNumbers()
{
    // Takes the first and last entries, so the table must stay in ascending order.
    return std::to_string(uint32_t(std::begin(SsiAlarmLevelNames)->Value)) + " to " +
           std::to_string(uint32_t(std::prev(std::end(SsiAlarmLevelNames))->Value));
}

std::optional<AlarmKey> SsiParseKey(const std::vector<std::string>& Parts)
{
    if (Parts.size() == 1) {
        SsiAlarmKey Key{};
        if (Parts[0].size() != 12 || !Key.ImportTextKey(Parts[0].c_str())) return std::nullopt;
        return AlarmKey(int64_t{Key.Code}, ModuleType(Key.Module), int64_t{Key.Location});
    }
    if (Parts.size() != 3) return std::nullopt;
    const std::optional<uint64_t> Code = QmcliParseNumber(Parts[0]);
    std::optional<ModuleType> Module = ModuleTypeFromName(Parts[1]);
    // Names are tried first. Unlike a level, a module number needs no known name, only to fit in
    // 32 bits.
    if (!Module)
        if (const std::optional<uint64_t> Id = QmcliParseNumber(Parts[1]); Id && *Id <= 0xFFFFFFFF)
            Module = ModuleType(uint32_t(*Id));
    const std::optional<uint64_t> Location = QmcliParseNumber(Parts[2]);
    if (!Code || *Code > 0xFFFFFFFF || !Module || !Location || *Location > 0xFFFFFFFF)
        return std::nullopt;
    return AlarmKey(int64_t(*Code), *Module, int64_t(*Location));
}
