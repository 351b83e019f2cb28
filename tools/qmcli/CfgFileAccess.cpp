// Reading configuration files from disk for the qmcli commands.
#include "qmcli/CfgFileAccess.h"

#include "Qmf/CQmfException.h"
#include "qmcli/CliError.h"
#include "qmf/CQmfCfgImageFormat.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

const char* FormName(CfgForm Form)
{
    return Form == CfgForm::Text ? "text" : "image";
}

CfgForm DetectForm(const std::string& Path)
{
    struct stat St;
    if (::stat(Path.c_str(), &St) != 0)
        throw CCliError(Path + ": " + std::strerror(errno), {{"file", Path}});
    if (!S_ISREG(St.st_mode)) throw CCliError(Path + ": not a regular file", {{"file", Path}});
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> FileP(std::fopen(Path.c_str(), "rb"),
                                                          std::fclose);
    if (!FileP) throw CCliError(Path + ": " + std::strerror(errno), {{"file", Path}});
    uint8_t Head[4];
    const bool IsImage = std::fread(Head, 1, sizeof Head, FileP.get()) == sizeof Head &&
                         QmfCfgReadWord(Head) == QmfCfgImageMagic;
    return IsImage ? CfgForm::Image : CfgForm::Text;
}

TQmfRef<CQmfCfgFile> Load(const std::string& Path, CfgForm Form)
{
    TQmfRef<CQmfCfgFile> FileP = new CQmfCfgFile(nullptr, 0, 0, 0);
    try {
        if (Form == CfgForm::Text)
            FileP->Import(Path.c_str());
        else
            FileP->Decode(Path.c_str());
    } catch (const CQmfException& E) {
        throw CCliError::FromNative(E, Path);
    }
    return FileP;
}

nlohmann::json HeadJson(CQmfCfgFile& File)
{
    const char* NameP = File.GetNameP();
    return {{"name", NameP ? nlohmann::json(NameP) : nlohmann::json(nullptr)},
            {"version", File.GetVersion()},
            {"dataVersion", File.GetDataVersion()},
            {"license", File.GetLicense()},
            {"minReadGroup", File.GetMinReadGroup()},
            {"minWriteGroup", File.GetMinWriteGroup()}};
}
