// A private temporary directory that is removed with everything in it at the end of its scope.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class CTempDir
{
public:
    CTempDir()
    {
        const char* BaseP = std::getenv("TMPDIR");
        std::string Template = std::string(BaseP && *BaseP ? BaseP : "/tmp") + "/qmfXXXXXX";
        if (::mkdtemp(Template.data())) m_Path = Template;
    }
    ~CTempDir()
    {
        std::error_code Ec;
        if (!m_Path.empty()) std::filesystem::remove_all(m_Path, Ec);
    }
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    // Empty when the directory could not be made.
    const std::string& Path() const { return m_Path; }
    std::string Path(const std::string& Rel) const { return m_Path + "/" + Rel; }

private:
    std::string m_Path;
};
