// TempDir: mkdtemp under TMPDIR (or /tmp), removed recursively.
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

// Creates a uniquely named directory on construction and deletes it on destruction, ignoring
// deletion errors.
TempDir::TempDir()
{
    const char* BaseP = std::getenv("TMPDIR");
    std::string Pattern = std::string(BaseP && *BaseP ? BaseP : "/tmp") + "/qmtest-XXXXXX";
    std::vector<char> Name(Pattern.begin(), Pattern.end());
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy.
    Name.push_back('\0');
    if (!mkdtemp(Name.data())) throw std::runtime_error("mkdtemp failed");
    m_Path = Name.data();
}

TempDir::~TempDir()
{
    std::error_code Ignored;
    std::filesystem::remove_all(m_Path, Ignored);
}
