// Local files that commands read and write whole, "-" being standard input or output.
#pragma once

#include <string>
#include <string_view>

class COutput;

// The path that names standard input or output.
constexpr const char QmcliStdStream[] = "-";

// Path's bytes, or standard input's for "-". Throws CCliError (naming the file) for a path that
// is not a readable regular file.
std::string QmcliReadFile(const std::string& Path);
// Writes Bytes to Path (an existing file is replaced only with Force), or to Out's standard
// output for "-". Throws CCliError naming the file when it cannot.
void QmcliWriteFile(const std::string& Path, std::string_view Bytes, bool Force, COutput& Out);
