// The simulator's account file: accounts read, passwords checked, and faults reported with
// their line but never with a password.
#include "qmsim/CSimAccounts.h"
#include "support/FileText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <cstdio>
#include <fstream>

namespace {

// Each test writes an account file into a temporary directory, loads it with CSimAccounts and
// checks what the object then answers. Write puts Header in front of the test's own body, so a
// body holds just the nodes. Changed passwords take a second path: SetPassword alters the loaded
// object, SaveChanged writes a separate file, and LoadChanged lays that file over a freshly loaded
// object, so Load has to come first. LegacyEntry builds an entry in an older stored form, which
// lets the last test follow one user from a salted digest to a PBKDF2 key.
const std::string Header =
    "file accounts; version 1; license 0; dataversion 0; minreadgroup 0; minwritegroup 0;\n";

std::string Write(const TempDir& Dir, const std::string& Body)
{
    const std::string Path = Dir.File("accounts.cfg");
    // The stream is a temporary destroyed at the end of the statement, so the text is flushed and
    // the file closed before the caller loads it.
    std::ofstream(Path) << Header << Body;
    return Path;
}

TEST(SimAccounts, ChecksUsersAndPasswords)
{
    TempDir Dir;
    const CSimAccounts Accounts = CSimAccounts::Load(
        Write(Dir, "{\n node account[1] { string user=\"ops\"; string password=\"first-pw\"; }\n"
                   " node account[2] { string user=\"view\"; string password=\"\"; }\n"
                   " node other { u32 ignored=1; }\n}\n"));
    // The node named other is neither counted nor a reason to refuse the file.
    EXPECT_EQ(Accounts.Count(), 2u);
    struct Case
    {
        const char* User;
        const char* Password;
        bool Ok;
    };
    // User and password have to match in full and in case: "first-pw " with a trailing space
    // fails, and so does "OPS". The account with an empty password accepts the empty one and
    // refuses "first-pw". A null user and password give false.
    for (const Case& C :
         {Case{"ops", "first-pw", true}, Case{"ops", "first-pW", false},
          Case{"ops", "first-pw ", false}, Case{"ops", "", false}, Case{"view", "", true},
          Case{"view", "first-pw", false}, Case{"nobody", "first-pw", false},
          Case{nullptr, nullptr, false}, Case{"OPS", "first-pw", false}})
        EXPECT_EQ(Accounts.Check(C.User, C.Password), C.Ok)
            << (C.User ? C.User : "(null)") << " / " << (C.Password ? C.Password : "(null)");
}

TEST(SimAccounts, FaultsNameTheLineAndNeverThePassword)
{
    struct Case
    {
        std::string Body;
        std::string Message;
    };
    for (const Case& C : std::vector<Case>{
             {"{\n node account[1] { string user=\"ops\"; }\n}\n",
              ":3: an account needs a string user and a string password"},
             {"{\n\n node account[1] { u32 user=1; string password=\"hidden-1\"; }\n}\n",
              ":4: an account needs a string user and a string password"},
             {"{\n node account[1] { string user=\"ops\"; string password=\"hidden-1\"; }\n"
              " node account[2] { string user=\"ops\"; string password=\"hidden-2\"; }\n}\n",
              ":4: account 'ops' is given twice"},
             {"{\n node account[1] { string user=\"ops\"; string password=\"hidden-1234567890\"; "
              "}\n}\n",
              ":3: a user id or password has at most 15 characters"},
             {"{\n}\n", ": no account"},
             {"{\n node account[1] { string user=\"ops\"; string password=\"hidden-1\"; "
              "u32 group=16; }\n}\n",
              ":3: a group is a u32 from 1 to 15"},
             {"{\n node account[1] { string user=\"ops\"; string password=\"hidden-1\"; "
              "string group=\"root\"; }\n}\n",
              ":3: a group is a u32 from 1 to 15"},
             {"{\n node account[1] { string user=\"ops\" string password=\"hidden-1\"; }\n}\n",
              ":3: "}}) {
        TempDir Dir;
        const std::string Path = Write(Dir, C.Body);
        try {
            // Load has to throw here; returning from it fails the case.
            CSimAccounts::Load(Path);
            ADD_FAILURE() << C.Body;
        } catch (const std::runtime_error& E) {
            const std::string Text = E.what();
            // With position 0, rfind can match only at the very start, so this checks that the
            // message begins with the path.
            EXPECT_EQ(Text.rfind(Path, 0), 0u) << Text;
            EXPECT_NE(Text.find(C.Message), std::string::npos) << Text;
            // The passwords given in the cases all contain "hidden", so one search covers them.
            EXPECT_EQ(Text.find("hidden"), std::string::npos) << Text;
        }
    }
}

TEST(SimAccounts, GroupsAndChangedPasswordsAreKept)
{
    TempDir Dir;
    CSimAccounts Accounts = CSimAccounts::Load(
        Write(Dir, "{\n node account[1] { string user=\"ops\"; string password=\"ops-pw\"; }\n"
                   " node account[2] { string user=\"view\"; string password=\"view-pw\"; "
                   "u32 group=2; }\n}\n"));
    // An account without a group value gets DefaultGroup. An unknown user gets 0, which can't be
    // taken for a real group since those run from 1 to 15.
    EXPECT_EQ(Accounts.Group("ops"), CSimAccounts::DefaultGroup);
    EXPECT_EQ(Accounts.Group("view"), 2u);
    EXPECT_EQ(Accounts.Group("nobody"), 0u);
    EXPECT_FALSE(Accounts.SetPassword("nobody", "x"));
    ASSERT_TRUE(Accounts.SetPassword("view", "changed-pw"));
    EXPECT_TRUE(Accounts.Check("view", "changed-pw"));
    EXPECT_FALSE(Accounts.Check("view", "view-pw"));
    const std::string Changed = Dir.File("passwords.cfg");
    // The change goes to a file of its own; accounts.cfg still holds "view-pw", which the reloads
    // below rely on.
    ASSERT_TRUE(Accounts.SaveChanged(Changed));

    // The same account file read again, with the changes taken back: only the changed password
    // differs, and the file holds no password.
    CSimAccounts Again = CSimAccounts::Load(Dir.File("accounts.cfg"));
    Again.LoadChanged(Changed);
    EXPECT_TRUE(Again.Check("view", "changed-pw"));
    EXPECT_FALSE(Again.Check("view", "view-pw"));
    EXPECT_TRUE(Again.Check("ops", "ops-pw"));
    const std::string Text = FileText(Changed);
    EXPECT_EQ(Text.find("changed-pw"), std::string::npos);
    // Finding the user shows that the entry was written, so the search for the password above
    // didn't pass merely on an empty file.
    EXPECT_NE(Text.find("\"view\""), std::string::npos);

    CSimAccounts Missing = CSimAccounts::Load(Dir.File("accounts.cfg"));
    // An absent file is no error: the passwords of the account file stay in force.
    Missing.LoadChanged(Dir.File("absent.cfg"));
    EXPECT_TRUE(Missing.Check("view", "view-pw"));
    std::ofstream(Dir.File("broken.cfg"))
        << Header << "{ node account[1] { string user=\"view\"; } }";
    EXPECT_THROW(Missing.LoadChanged(Dir.File("broken.cfg")), std::runtime_error);
}

// The digest of one salted SHA-256 round, as files of changed passwords held before.
std::string LegacyEntry(const std::string& User, const std::string& Password)
{
    const unsigned char Salt[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // The salt comes before the password in the hashed bytes. Its length is passed because the
    // array has no terminating zero.
    const std::string Salted = std::string(reinterpret_cast<const char*>(Salt), 16) + Password;
    unsigned char Digest[32];
    SHA256(reinterpret_cast<const unsigned char*>(Salted.data()), Salted.size(), Digest);
    auto Hex = [](const unsigned char* P, size_t N) {
        std::string Out;
        // Two hex digits and the terminator snprintf adds; byte 10 becomes "0a". The 16 salt bytes
        // thus give 32 digits and the 32 digest bytes give 64.
        char Byte[3];
        for (size_t i = 0; i < N; ++i) {
            std::snprintf(Byte, sizeof Byte, "%02x", P[i]);
            Out += Byte;
        }
        return Out;
    };
    return " node account[1] { string user=\"" + User + "\"; binary salt=" + Hex(Salt, 16) +
           "; binary sha256=" + Hex(Digest, 32) + "; }\n";
}

TEST(SimAccounts, ChangedPasswordsAreStoredWithPbkdf2AndOldDigestsUpgradedOnTheNextChange)
{
    TempDir Dir;
    const std::string AccountsPath =
        Write(Dir, "{\n node account[1] { string user=\"ops\"; string password=\"ops-pw\"; }\n"
                   " node account[2] { string user=\"view\"; string password=\"view-pw\"; }\n}\n");
    const std::string Changed = Dir.File("passwords.cfg");
    // The old entry is written by hand because SaveChanged stores the PBKDF2 form checked below.
    std::ofstream(Changed) << "file passwords; version 1; license 0; dataversion 0; "
                              "minreadgroup 0; minwritegroup 0;\n{\n"
                           << LegacyEntry("view", "old-digest") << "}\n";

    // A file written before is read, and its digest still checks.
    CSimAccounts Accounts = CSimAccounts::Load(AccountsPath);
    Accounts.LoadChanged(Changed);
    EXPECT_TRUE(Accounts.Check("view", "old-digest"));
    EXPECT_FALSE(Accounts.Check("view", "view-pw"));

    // The next change stores a PBKDF2 key of the documented rounds, and no digest.
    ASSERT_TRUE(Accounts.SetPassword("view", "new-pw"));
    // Saving to the same path replaces the file that held the old digest.
    ASSERT_TRUE(Accounts.SaveChanged(Changed));
    const std::string Text = FileText(Changed);
    EXPECT_NE(Text.find("kdf=\"pbkdf2-sha256\""), std::string::npos) << Text;
    // The expected count is taken from the constant, so the test still holds when KdfIterations is
    // changed.
    EXPECT_NE(Text.find("iterations=" + std::to_string(CSimAccounts::KdfIterations)),
              std::string::npos)
        << Text;
    // The '=' matters: kdf="pbkdf2-sha256" also contains "sha256", but followed by a quote.
    EXPECT_EQ(Text.find("sha256="), std::string::npos) << Text;

    CSimAccounts Again = CSimAccounts::Load(AccountsPath);
    Again.LoadChanged(Changed);
    EXPECT_FALSE(Again.Check("view", "old-digest"));
    EXPECT_TRUE(Again.Check("view", "new-pw")) << "the slow check, then the quick one";
    EXPECT_TRUE(Again.Check("view", "new-pw"));
    // A wrong password has to fail even after a right one was accepted, so the quick check can't
    // just remember that the user once passed.
    EXPECT_FALSE(Again.Check("view", "new-pw2"));

    // Rounds outside what a file may give are refused.
    std::ofstream(Dir.File("rounds.cfg"))
        << Header
        << "{ node account[1] { string user=\"view\"; string kdf=\"pbkdf2-sha256\"; "
           "u32 iterations=0; binary salt=000102030405060708090a0b0c0d0e0f; "
           "binary key="
        << std::string(64, '0') << "; } }";
    EXPECT_THROW(Again.LoadChanged(Dir.File("rounds.cfg")), std::runtime_error);
}

} // namespace
