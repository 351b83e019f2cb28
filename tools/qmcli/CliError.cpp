// Native errors turned into command failures.
#include "qmcli/CliError.h"

#include "Qmf/CQmfParseException.h"
#include "Qmf/QmfResultCodes.h"

#include <cstdio>

CCliError CCliError::FromNative(const CQmfException& E, const std::string& File)
{
    nlohmann::json Detail = {{"code", E.Result()}};
    if (!File.empty()) Detail["file"] = File;
    std::string Where = File;
    const auto* ParseP = dynamic_cast<const CQmfParseException*>(&E);
    if (ParseP && ParseP->LineNum() != QmfNoLine) {
        const uint64_t Line = uint64_t{ParseP->LineNum()} + 1;
        Detail["line"] = Line;
        Where += ":" + std::to_string(Line);
    }
    if (!Where.empty()) Where += ": ";
    char Code[32];
    std::snprintf(Code, sizeof Code, "0x%08X", static_cast<unsigned>(E.Result()));
    std::string Suffix = Code;
    if (const char* NameP = QmfErrorCodeName(E.Result())) {
        Detail["codeName"] = NameP;
        Suffix = std::string(NameP) + ", " + Code;
    }
    return CCliError(Where + E.what() + " (" + Suffix + ")", std::move(Detail));
}
