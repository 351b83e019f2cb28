// CSimAccounts: the user ids, passwords and user groups the simulator accepts, read from a
// configuration file in the library's text form:
//
//     file accounts; version 1; license 0; dataversion 0; minreadgroup 0; minwritegroup 0;
//     {
//         node account[1] { string user = "ops"; string password = "…"; u32 group = 12; }
//         node account[2] { string user = "viewer"; string password = "…"; u32 group = 2; }
//     }
//
// The group is the account's user group level (1 Anonymous to 15 System); without one an
// account is in DefaultGroup. Passwords are kept only as salted SHA-256 digests and compared in
// constant time; they are never printed or logged. A password changed through the system status
// interface is kept, as a salted digest, in the changed-password file of the data directory,
// which wins over the account file for that user.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

class CSimAccounts
{
public:
    using Digest = std::array<uint8_t, 32>;
    using Salt = std::array<uint8_t, 16>;
    // The longest user id and password a login carries.
    static constexpr size_t MaxText = 15;
    // Root: an account without a group may do everything.
    static constexpr uint32_t DefaultGroup = 12;
    static constexpr uint32_t MaxGroup = 15;
    static constexpr const char* ChangedFileNameP = "passwords.cfg";

    CSimAccounts() = default;

    // Reads the file; throws std::runtime_error naming the file, the line and the fault (never
    // a password) when it cannot be read, or an account is incomplete, given twice, has a user
    // id or password longer than MaxText or a group that is no user group level.
    static CSimAccounts Load(const std::string& Path);

    void Add(const std::string& User, const std::string& Password, uint32_t Group = DefaultGroup);
    // Whether User exists with this Password. Takes the same time for an unknown user as for
    // a wrong password.
    bool Check(const char* UserP, const char* PasswordP) const;
    // The user group level of User; 0 (invalid) for an unknown user.
    uint32_t Group(const char* UserP) const;
    // Gives an existing user a new password (false for an unknown user); it counts as changed.
    bool SetPassword(const std::string& User, const std::string& Password);
    size_t Count() const { return m_Entries.size(); }

    // Writes the digests of every changed password to Path (owner only, replaced atomically);
    // false when it cannot be written.
    bool SaveChanged(const std::string& Path) const;
    // Takes the changed passwords kept in Path; a missing file holds none, and users that no
    // longer exist are skipped. Throws std::runtime_error for a file that cannot be read.
    void LoadChanged(const std::string& Path);

private:
    struct Entry
    {
        Salt SaltBytes{};
        Digest Hash{};
        uint32_t Group = DefaultGroup;
        bool Changed = false;
    };

    std::map<std::string, Entry> m_Entries;
};
