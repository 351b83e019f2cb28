// A temporary directory for one test, removed with everything in it when the test ends.
#pragma once

#include <string>

class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_Path; }
    std::string File(const std::string& Name) const { return m_Path + "/" + Name; }

private:
    std::string m_Path;
};
