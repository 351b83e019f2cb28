// Result codes, times, enumerations and module sets as qmcli shows them.
#include "qmcli/ValueForms.h"

#include "qmcli/Output.h"

#include "facade/FacadeText.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

using namespace Tavrin::QuillmorDotNet;

namespace {

// Falls back to the bare number when the time cannot be broken into parts, as with a year too
// large for std::tm.
std::string FormatTime(int64_t Unix, const char* FormatP, bool Utc)
{
    const auto T = static_cast<std::time_t>(Unix);
    std::tm Parts{};
    if (!(Utc ? ::gmtime_r(&T, &Parts) : ::localtime_r(&T, &Parts))) return std::to_string(Unix);
    // Ample for the two formats used here, 19 and 20 characters with a four-digit year. strftime
    // returns 0 for a text that does not fit, which would give an empty string, so a longer format
    // needs a larger buffer.
    char Text[40];
    return std::string(Text, std::strftime(Text, sizeof Text, FormatP, &Parts));
}

} // namespace

// Keeps the low 32 bits, so a code that was widened with its sign reads as the unsigned one:
// -2147467259 becomes 0x80004005.
uint32_t QmcliUnsigned32(int64_t Value)
{
    return static_cast<uint32_t>(static_cast<uint64_t>(Value));
}

// Null for a code without a name, which callers have to check for.
const char* QmcliCodeName(int64_t Code)
{
    return QmcliUnsigned32(Code) == 0 ? "Success" : QuillmorCodeName(QmcliUnsigned32(Code));
}

std::string QmcliCodeHex(int64_t Code)
{
    char Hex[16];
    std::snprintf(Hex, sizeof Hex, "0x%08X", unsigned{QmcliUnsigned32(Code)});
    return Hex;
}

std::string QmcliCodeText(int64_t Code)
{
    const char* NameP = QmcliCodeName(Code);
    return NameP ? std::string(NameP) + " (" + QmcliCodeHex(Code) + ")" : QmcliCodeHex(Code);
}

nlohmann::json QmcliCodeJson(int64_t Code)
{
    nlohmann::json Doc = nlohmann::json::object();
    QmcliAddCode(Doc, Code);
    return Doc;
}

// The three members are always set; a code without a name has a null name, so readers find the
// same keys each time.
void QmcliAddCode(nlohmann::json& Object, int64_t Code)
{
    const char* NameP = QmcliCodeName(Code);
    Object["code"] = QmcliUnsigned32(Code);
    Object["hex"] = QmcliCodeHex(Code);
    Object["name"] = NameP ? nlohmann::json(NameP) : nlohmann::json(nullptr);
}

// 0 stands for no time and is not shown as 1970.
std::string QmcliLocalTime(int64_t Unix)
{
    return Unix == 0 ? "-" : FormatTime(Unix, "%Y-%m-%d %H:%M:%S", false);
}

nlohmann::json QmcliTimeJson(int64_t Unix)
{
    return {{"utc", Unix == 0 ? nlohmann::json(nullptr)
                              : nlohmann::json(FormatTime(Unix, "%Y-%m-%dT%H:%M:%SZ", true))},
            {"unix", Unix}};
}

// Falls back to the number for a value without a name: a null name and value 7 give "7".
std::string QmcliEnumText(const nlohmann::json& Enum)
{
    const nlohmann::json& Name = Enum["name"];
    return Name.is_string() ? Name.get<std::string>()
                            : std::to_string(Enum["value"].get<int64_t>());
}

nlohmann::json QmcliModuleJson(ModuleType Module)
{
    return QmcliEnumJson(ModuleTypeNames, Module);
}

nlohmann::json QmcliModuleMaskJson(ModuleMask Mask)
{
    nlohmann::json Names = nlohmann::json::array();
    // The table holds bit numbers, not masks: a module of value 3 is in the set when the mask has
    // bit 8. Bits without a name show only in "mask".
    for (const auto& Entry : ModuleTypeNames)
        if (uint32_t(Mask) >> uint32_t(Entry.Value) & 1) Names.push_back(Entry.NameP);
    return {{"mask", uint32_t(Mask)}, {"names", Names}};
}

std::string QmcliModuleMaskText(const nlohmann::json& Mask)
{
    const auto Bits = Mask["mask"].get<uint32_t>();
    if (Bits == uint32_t(ModuleMask::All)) return "all";
    if (Bits == 0) return "none";
    std::string Text;
    // Starts with all the bits and loses each one that is named, so what remains is shown in hex
    // instead of being dropped: a leftover bit 20 ends the text with 0x00100000.
    uint32_t Unnamed = Bits;
    for (const nlohmann::json& Name : Mask["names"]) {
        Text += (Text.empty() ? "" : ", ") + Name.get<std::string>();
        Unnamed &= ~(uint32_t{1} << uint32_t(*ModuleTypeFromName(Name.get<std::string>())));
    }
    if (Unnamed != 0) Text += (Text.empty() ? "" : ", ") + QmcliCodeHex(Unnamed);
    return Text;
}

std::optional<uint64_t> QmcliParseNumber(const std::string& Text)
{
    // strtoull accepts a minus sign and wraps the result, so "-1" would read as the largest
    // number.
    if (Text.empty() || Text[0] == '-' || Text[0] == '+') return std::nullopt;
    char* EndP = nullptr;
    // strtoull sets errno on overflow but does not clear it, so an older error would look like a
    // failure.
    errno = 0;
    // Base 0 goes by the prefix: "0x1F" is 31, "010" is octal 8 and "10" is 10. Text left after
    // the digits, as in "12x", is refused below.
    const unsigned long long V = std::strtoull(Text.c_str(), &EndP, 0);
    if (errno != 0 || *EndP != '\0') return std::nullopt;
    return uint64_t{V};
}

std::optional<ModuleMask> QmcliParseModules(const std::string& Text)
{
    if (::strcasecmp(Text.c_str(), "all") == 0) return ModuleMask::All;
    if (::strcasecmp(Text.c_str(), "none") == 0) return ModuleMask::None;
    // A number is the mask itself, not a module's number: "3" means the modules of bits 0 and 1.
    if (const std::optional<uint64_t> V = QmcliParseNumber(Text)) {
        if (*V > 0xFFFFFFFF) return std::nullopt;
        return ModuleMask(uint32_t(*V));
    }
    ModuleMask Mask = ModuleMask::None;
    size_t Start = 0;
    // The bound includes the size so that the piece after a trailing comma is looked up too. For
    // "ab,c" the pieces start at 0 and 3, and a start of 5 ends the loop.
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

// Reads the list to its end, so a caller that needs the names again takes them from the result.
nlohmann::json QmcliNamesJson(Tavrin::QuillmorDotNet::QmStringList& List)
{
    nlohmann::json Names = nlohmann::json::array();
    while (const std::optional<std::string> Name = List.NextString())
        Names.push_back(*Name);
    return Names;
}

void QmcliPrintNames(std::ostream& Out, const nlohmann::json& Names)
{
    // Only the printed form goes through Printable(); the JSON keeps each name as it came.
    for (const nlohmann::json& Name : Names)
        Out << COutput::Printable(Name.get<std::string>()) << '\n';
}
