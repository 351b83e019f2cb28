// The simulator's configuration files: reading them, the place of a fault, string values.
#include "qmsim/SimCfg.h"

#include "Qmf/CQmfCfgValue.h"
#include "Qmf/CQmfParseException.h"

#include <stdexcept>

TQmfRef<CQmfCfgFile> SimReadCfg(const std::string& Path)
{
    try {
        return TQmfRef<CQmfCfgFile>(new CQmfCfgFile(Path.c_str()));
    } catch (const CQmfParseException& E) {
        throw std::runtime_error(
            (E.LineNum() == QmfNoLine ? Path : SimCfgWhere(Path, E.LineNum())) + ": " + E.what());
    }
}

std::string SimCfgWhere(const std::string& Path, uint32_t LineNum)
{
    return Path + ":" + std::to_string(LineNum + 1);
}

std::string SimCfgString(CQmfCfgNode& Node, const char* NameP)
{
    const CQmfCfgValue* ValueP = Node.GetValue(NameP);
    const char* TextP = nullptr;
    if (!ValueP || ValueP->Get(&TextP) != 0 || !TextP) return std::string();
    return TextP;
}
