// Native errors turned into command failures.
#include "qmcli/CliError.h"

#include "Qmf/CQmfParseException.h"
#include "Qmf/QmfResultCodes.h"
#include "qmcli/ValueForms.h"

// Builds one message and one JSON detail object from a native error, adding a line number when the
// error is a parse error that knows its line. File "a.cfg" with LineNum 11 gives "a.cfg:12: "
// before the text. The line is widened to 64 bits before 1 is added, so it cannot wrap.
CCliError CCliError::FromNative(const CQmfException& E, const std::string& File)
{
    nlohmann::json Detail = QmcliCodeJson(E.Result());
    if (!File.empty()) Detail["file"] = File;
    std::string Where = File;
    const auto* ParseP = dynamic_cast<const CQmfParseException*>(&E);
    if (ParseP && ParseP->LineNum() != QmfNoLine) {
        const uint64_t Line = uint64_t{ParseP->LineNum()} + 1;
        Detail["line"] = Line;
        Where += ":" + std::to_string(Line);
    }
    if (!Where.empty()) Where += ": ";
    const std::string Hex = QmcliCodeHex(E.Result());
    const char* NameP = QmcliCodeName(E.Result());
    return CCliError(Where + E.what() + " (" + (NameP ? std::string(NameP) + ", " + Hex : Hex) +
                         ")",
                     std::move(Detail));
}
