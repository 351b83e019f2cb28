// Configuration files as qmcli reads them from disk: the form of a file (text or image), its
// loading with errors as command failures, and its header as JSON.
#pragma once

#include "Qmf/CQmfCfgFile.h"
#include "Qmf/TQmfRef.h"

#include <nlohmann/json.hpp>

#include <string>

enum class CfgForm
{
    Text,
    Image,
};

// "text" or "image".
const char* FormName(CfgForm Form);
// An image starts with its magic number, most significant byte first; anything else is read as
// text. Throws CCliError for a path that is not a readable regular file.
CfgForm DetectForm(const std::string& Path);
// The file read in that form; native errors become CCliError naming the path and line.
TQmfRef<CQmfCfgFile> Load(const std::string& Path, CfgForm Form);
// Name, version, data version, license and the two minimum groups.
nlohmann::json HeadJson(CQmfCfgFile& File);
