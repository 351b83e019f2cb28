// CSimAccounts: the user ids and passwords the simulator accepts, read from a configuration file
// in the library's text form:
//
//     file accounts; version 1; license 0; dataversion 0; minreadgroup 0; minwritegroup 0;
//     {
//         node account[1] { string user = "ops"; string password = "…"; }
//         node account[2] { string user = "viewer"; string password = "…"; }
//     }
//
// Passwords are kept only as SHA-256 digests and compared in constant time; they are never
// printed or logged.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

class CSimAccounts
{
public:
    using Digest = std::array<uint8_t, 32>;
    // The longest user id and password a login carries.
    static constexpr size_t MaxText = 15;

    CSimAccounts() = default;

    // Reads the file; throws std::runtime_error naming the file, the line and the fault (never
    // a password) when it cannot be read, or an account is incomplete, given twice or has a
    // user id or password longer than MaxText.
    static CSimAccounts Load(const std::string& Path);

    void Add(const std::string& User, const std::string& Password);
    // Whether User exists with this Password. Takes the same time for an unknown user as for
    // a wrong password.
    bool Check(const char* UserP, const char* PasswordP) const;
    size_t Count() const { return m_Digests.size(); }

private:
    std::map<std::string, Digest> m_Digests;
};
