// Configuration files as qmcli reads and writes them: read whole from a path or from standard
// input ("-"), in the form their first bytes tell (text or image), loaded with errors as command
// failures, written to a path or to standard output ("-"), and their header as JSON.
#pragma once

#include "Qmf/CQmfCfgFile.h"
#include "Qmf/CQmfProcBuf.h"
#include "Qmf/TQmfRef.h"

#include <nlohmann/json.hpp>

#include <string>

class COutput;

enum class CfgForm
{
    Text,
    Image,
};

// The bytes of a configuration file and the form they hold.
struct CfgSource
{
    std::string Path; // as given; "-" for standard input
    CfgForm Form;
    TQmfRef<CQmfProcBuf> Bytes;

    // The path, or "standard input".
    std::string Name() const;
};

// "text" or "image".
const char* FormName(CfgForm Form);
// Path's bytes, or standard input's for "-". An image starts with its magic number, most
// significant byte first; anything else is read as text. Throws CCliError for a path that is not
// a readable regular file, and for input over 4 GiB.
CfgSource ReadCfg(const std::string& Path);
// The file the source holds; native errors become CCliError naming it and the line.
TQmfRef<CQmfCfgFile> Load(const CfgSource& Source);
// Writes File in Form to Path (an existing file is replaced only with Force), or to Out's
// standard output for "-"; native errors become CCliError naming Path.
void SaveCfg(CQmfCfgFile& File, CfgForm Form, const std::string& Path, bool Force, COutput& Out);
// Name, version, data version, license and the two minimum groups.
nlohmann::json HeadJson(CQmfCfgFile& File);
