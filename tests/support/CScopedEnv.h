// Sets (or unsets) an environment variable for the life of a scope and restores it afterwards.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

class CScopedEnv
{
public:
    // A null ValueP unsets the variable.
    CScopedEnv(const char* NameP, const char* ValueP) : m_Name(NameP)
    {
        if (const char* OldP = std::getenv(NameP)) m_Old = OldP;
        if (ValueP)
            ::setenv(NameP, ValueP, 1);
        else
            ::unsetenv(NameP);
    }
    ~CScopedEnv()
    {
        if (m_Old)
            ::setenv(m_Name.c_str(), m_Old->c_str(), 1);
        else
            ::unsetenv(m_Name.c_str());
    }
    CScopedEnv(const CScopedEnv&) = delete;
    CScopedEnv& operator=(const CScopedEnv&) = delete;

private:
    std::string m_Name;
    std::optional<std::string> m_Old;
};
