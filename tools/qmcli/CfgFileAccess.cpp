// Reading and writing configuration files for the qmcli commands.
#include "qmcli/CfgFileAccess.h"

#include "Qmf/CQmfException.h"
#include "qmcli/CliError.h"
#include "qmcli/LocalFile.h"
#include "qmcli/Output.h"
#include "qmf/CQmfCfgImageFormat.h"

#include <cstring>

// Carries a configuration between raw bytes and a CQmfCfgFile tree. ReadCfg takes in the whole
// input and decides its form, Load uses that form to choose between text import and image
// decoding, and SaveCfg chooses one of four writers by form and destination. Load and SaveCfg turn
// each CQmfException into a CCliError, so the commands have one kind of failure to handle.
std::string CfgSource::Name() const
{
    return Path == QmcliStdStream ? "standard input" : Path;
}

const char* FormName(CfgForm Form)
{
    return Form == CfgForm::Text ? "text" : "image";
}

CfgSource ReadCfg(const std::string& Path)
{
    CfgSource Source{Path, CfgForm::Text, nullptr};
    const std::string Bytes = QmcliReadFile(Path);
    // This must come before the casts below, which keep just 32 bits of the size.
    if (Bytes.size() >= CQmfProcBuf::NoRoom)
        throw CCliError(Source.Name() + ": larger than a configuration file can be",
                        {{"file", Path}});
    // A buffer of at least one byte, so that an empty file reads as the empty text it is.
    Source.Bytes = CQmfProcBuf::Create(uint32_t(Bytes.size()) + 1);
    if (!Source.Bytes) throw std::bad_alloc();
    std::memcpy(Source.Bytes->DataP(), Bytes.data(), Bytes.size());
    // The recorded length leaves out the spare byte, and Load passes it on as the length of the
    // text.
    Source.Bytes->Used(uint32_t(Bytes.size()));
    // The length test keeps the four-byte read inside the input; a file of 3 bytes is taken as
    // text.
    if (Bytes.size() >= 4 && QmfCfgReadWord(Source.Bytes->DataP()) == QmfCfgImageMagic)
        Source.Form = CfgForm::Image;
    return Source;
}

TQmfRef<CQmfCfgFile> Load(const CfgSource& Source)
{
    TQmfRef<CQmfCfgFile> FileP = new CQmfCfgFile(nullptr, 0, 0, 0);
    try {
        if (Source.Form == CfgForm::Text)
            FileP->ImportText(reinterpret_cast<const char*>(Source.Bytes->DataP()),
                              Source.Bytes->Used());
        else
            FileP->Decode(Source.Bytes);
    } catch (const CQmfException& E) {
        throw CCliError::FromNative(E, Source.Name());
    }
    return FileP;
}

void SaveCfg(CQmfCfgFile& File, CfgForm Form, const std::string& Path, bool Force, COutput& Out)
{
    try {
        if (Path != QmcliStdStream) {
            if (Form == CfgForm::Text)
                File.Export(Path.c_str(), Force);
            else
                File.Encode(Path.c_str(), Force);
        } else if (Form == CfgForm::Text) {
            std::string Text;
            File.ExportText(&Text);
            Out.Data(Text);
        } else {
            // BufP has to live until Data returns, because the string_view points into its bytes.
            TQmfRef<CQmfProcBuf> BufP;
            File.Encode(&BufP);
            Out.Data(std::string_view(reinterpret_cast<const char*>(BufP->DataP()), BufP->Used()));
        }
    } catch (const CQmfException& E) {
        throw CCliError::FromNative(E, Path);
    }
}

nlohmann::json HeadJson(CQmfCfgFile& File)
{
    // A missing name becomes JSON null, which a reader can tell from an empty name.
    const char* NameP = File.GetNameP();
    return {{"name", NameP ? nlohmann::json(NameP) : nlohmann::json(nullptr)},
            {"version", File.GetVersion()},
            {"dataVersion", File.GetDataVersion()},
            {"license", File.GetLicense()},
            {"minReadGroup", File.GetMinReadGroup()},
            {"minWriteGroup", File.GetMinWriteGroup()}};
}
