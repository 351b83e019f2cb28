// How system status values read as text and JSON, and how they are read from the command line.
#include "qmcli/ssi/SsiValueText.h"

#include "Interface/SsiAlarmKey.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iterator>

using namespace Tavrin::QuillmorDotNet;

namespace {

std::optional<uint64_t> ParseNumber(const std::string& Text)
{
    if (Text.empty() || Text[0] == '-' || Text[0] == '+') return std::nullopt;
    char* EndP = nullptr;
    errno = 0;
    const unsigned long long V = std::strtoull(Text.c_str(), &EndP, 0);
    if (errno != 0 || *EndP != '\0') return std::nullopt;
    return uint64_t{V};
}

std::string ModuleText(ModuleType Module)
{
    const char* NameP = ModuleTypeName(Module);
    return NameP ? NameP : std::to_string(uint32_t(Module));
}

} // namespace

std::string SsiHex8(int64_t Value)
{
    char Text[16];
    std::snprintf(Text, sizeof Text, "0x%08llX",
                  static_cast<unsigned long long>(Value) & 0xFFFFFFFF);
    return Text;
}

std::string SsiAlarmText(const SsiAlarmData& A)
{
    const char* LevelP = QmfEnumName(SsiAlarmLevelNames, A.Level());
    return SsiHex8(A.Key().Code()) + " " + ModuleText(A.Key().Module()) + "/" +
           std::to_string(A.Key().Location()) + " " +
           (LevelP ? LevelP : "level " + std::to_string(uint32_t(A.Level()))) + " x" +
           std::to_string(A.Count()) + " (created " + std::to_string(A.CreateTimestamp()) +
           ", changed " + std::to_string(A.ChangeTimestamp()) + ")";
}

nlohmann::json SsiKeyJson(const AlarmKey& Key)
{
    const char* ModuleP = ModuleTypeName(Key.Module());
    return {{"code", Key.Code()},
            {"codeHex", SsiHex8(Key.Code())},
            {"module", uint32_t(Key.Module())},
            {"moduleName", ModuleP ? nlohmann::json(ModuleP) : nlohmann::json(nullptr)},
            {"location", Key.Location()}};
}

nlohmann::json SsiAlarmJson(const SsiAlarmData& A)
{
    const char* LevelP = QmfEnumName(SsiAlarmLevelNames, A.Level());
    nlohmann::json Doc = SsiKeyJson(A.Key());
    Doc["level"] = uint32_t(A.Level());
    Doc["levelName"] = LevelP ? nlohmann::json(LevelP) : nlohmann::json(nullptr);
    Doc["count"] = A.Count();
    Doc["created"] = A.CreateTimestamp();
    Doc["changed"] = A.ChangeTimestamp();
    return Doc;
}

std::optional<SsiAlarmLevel> SsiParseLevel(const std::string& Text)
{
    if (const std::optional<SsiAlarmLevel> Level = QmfEnumFromName(SsiAlarmLevelNames, Text))
        return Level;
    const std::optional<uint64_t> V = ParseNumber(Text);
    if (V && *V <= 0xFFFFFFFF && QmfEnumName(SsiAlarmLevelNames, SsiAlarmLevel(uint32_t(*V))))
        return SsiAlarmLevel(uint32_t(*V));
    return std::nullopt;
}

std::string SsiLevelNumbers()
{
    return std::to_string(uint32_t(std::begin(SsiAlarmLevelNames)->Value)) + " to " +
           std::to_string(uint32_t(std::prev(std::end(SsiAlarmLevelNames))->Value));
}

std::optional<ModuleMask> SsiParseModules(const std::string& Text)
{
    if (::strcasecmp(Text.c_str(), "all") == 0) return ModuleMask::All;
    if (::strcasecmp(Text.c_str(), "none") == 0) return ModuleMask::None;
    if (const std::optional<uint64_t> V = ParseNumber(Text)) {
        if (*V > 0xFFFFFFFF) return std::nullopt;
        return ModuleMask(uint32_t(*V));
    }
    ModuleMask Mask = ModuleMask::None;
    size_t Start = 0;
    while (Start <= Text.size()) {
        const size_t End = std::min(Text.find(',', Start), Text.size());
        const std::optional<ModuleType> Module =
            ModuleTypeFromName(std::string_view(Text).substr(Start, End - Start));
        if (!Module) return std::nullopt;
        Mask |= ModuleMask(uint32_t{1} << uint32_t(*Module));
        Start = End + 1;
    }
    return Mask;
}

std::optional<AlarmKey> SsiParseKey(const std::vector<std::string>& Parts)
{
    if (Parts.size() == 1) {
        SsiAlarmKey Key{};
        if (Parts[0].size() != 12 || !Key.ImportTextKey(Parts[0].c_str())) return std::nullopt;
        return AlarmKey(int64_t{Key.Code}, ModuleType(Key.Module), int64_t{Key.Location});
    }
    if (Parts.size() != 3) return std::nullopt;
    const std::optional<uint64_t> Code = ParseNumber(Parts[0]);
    std::optional<ModuleType> Module = ModuleTypeFromName(Parts[1]);
    if (!Module)
        if (const std::optional<uint64_t> Id = ParseNumber(Parts[1]); Id && *Id <= 0xFFFFFFFF)
            Module = ModuleType(uint32_t(*Id));
    const std::optional<uint64_t> Location = ParseNumber(Parts[2]);
    if (!Code || *Code > 0xFFFFFFFF || !Module || !Location || *Location > 0xFFFFFFFF)
        return std::nullopt;
    return AlarmKey(int64_t(*Code), *Module, int64_t(*Location));
}
