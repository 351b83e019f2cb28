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
// account is in DefaultGroup. Passwords are never printed or logged. A password changed through
// the system status interface is kept in the changed-password file of the data directory, which
// wins over the account file for that user, as PBKDF2-HMAC-SHA-256 of KdfIterations rounds over
// a random salt; files written before hold one salted SHA-256 round, which is still read, and
// each such entry is written anew with PBKDF2 when its password next changes.
//
// In memory every password is checked against a salted SHA-256 digest, compared in constant time;
// for a changed password that digest is made on the first login that passes the slow check, so
// that only that login pays for the key derivation. Used on one thread at a time (the transport's).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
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
    // Rounds of PBKDF2-HMAC-SHA-256 for a stored password (about 0.15 s on a current core); a
    // file may give from 1 to MaxKdfIterations.
    static constexpr uint32_t KdfIterations = 600000;
    static constexpr uint32_t MaxKdfIterations = 10000000;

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
    // A password as it is stored: PBKDF2 of Iterations rounds, or (Iterations 0) one SHA-256
    // round, over Salt.
    struct Verifier
    {
        Salt SaltBytes{};
        Digest Hash{};
        uint32_t Iterations = 0;
    };
    struct Entry
    {
        // The quick check; empty until a changed password first passes the stored one.
        std::optional<Verifier> Quick;
        // The stored form of a changed password.
        Verifier Stored;
        uint32_t Group = DefaultGroup;
        bool Changed = false;
    };

    mutable std::map<std::string, Entry> m_Entries;
};
