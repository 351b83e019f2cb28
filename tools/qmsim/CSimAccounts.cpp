// The simulator's accounts: reading the account file, the verifiers of the passwords, checks,
// user groups, and the file of changed passwords.
#include "qmsim/CSimAccounts.h"

#include "Qmf/CQmfCfgFile.h"
#include "Qmf/CQmfCfgValue.h"
#include "qmsim/SimCfg.h"
#include "qmsim/SimFiles.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

// Keeps the accounts in a map from user id to Entry, and checks logins against salted digests, not
// kept passwords. Load fills the map from the account file, and LoadChanged must come after it,
// since it only replaces passwords of users already there. Each entry can hold two verifiers:
// Quick, one SHA-256 round, and Stored, the form SaveChanged writes. Check uses Quick when it is
// set and otherwise pays for Stored once and then makes Quick. SetPassword replaces both and marks
// the entry as changed, which is what SaveChanged selects by.
CSimAccounts::Salt NewSalt()
{
    CSimAccounts::Salt Out{};
    if (RAND_bytes(Out.data(), int(Out.size())) != 1) throw std::runtime_error("no random numbers");
    return Out;
}

CSimAccounts::Digest DigestOf(const CSimAccounts::Salt& SaltBytes, uint32_t Iterations,
                              const char* TextP, size_t Len)
{
    CSimAccounts::Digest Out{};
    // Iterations chooses the algorithm: 0 means one SHA-256 over the salt followed by the text,
    // anything else PBKDF2 with that many rounds. A verifier must therefore keep its count beside
    // its hash, or the same password would give another digest. The cast to int holds, as counts
    // are at most MaxKdfIterations, 10000000.
    if (Iterations != 0) {
        if (PKCS5_PBKDF2_HMAC(TextP, int(Len), SaltBytes.data(), int(SaltBytes.size()),
                              int(Iterations), EVP_sha256(), int(Out.size()), Out.data()) != 1)
            throw std::runtime_error("cannot derive a password key");
        return Out;
    }
    unsigned int OutLen = 0;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> CtxP(EVP_MD_CTX_new(),
                                                                 &EVP_MD_CTX_free);
    // A failed step throws and never returns a half-made digest, which would be stored or compared
    // as if it were real.
    if (!CtxP || EVP_DigestInit_ex(CtxP.get(), EVP_sha256(), nullptr) != 1 ||
        EVP_DigestUpdate(CtxP.get(), SaltBytes.data(), SaltBytes.size()) != 1 ||
        EVP_DigestUpdate(CtxP.get(), TextP, Len) != 1 ||
        EVP_DigestFinal_ex(CtxP.get(), Out.data(), &OutLen) != 1 || OutLen != Out.size())
        throw std::runtime_error("cannot compute a password digest");
    return Out;
}

// Copies the binary value Name of exactly Out.size() bytes; false when it is not one.
template <size_t N>
bool BinaryOf(CQmfCfgNode& Node, const char* NameP, std::array<uint8_t, N>* OutP)
{
    const CQmfCfgValue* ValueP = Node.GetValue(NameP);
    // Type and length are checked before the copy, so a value of another size neither overruns the
    // array nor leaves part of it unset; on false the output is untouched.
    if (!ValueP || ValueP->ValueType() != QmfCfgBinary || ValueP->DataLen() != N) return false;
    std::memcpy(OutP->data(), ValueP->DataP(), N);
    return true;
}

// Overwrites a text with zeros when it goes out of scope, on every way out.
class CWipeOnExit
{
public:
    // Holds a reference, so the text must be declared before this object and outlive it. Only the
    // buffer the text has at the end is wiped, so the text should not grow in between.
    explicit CWipeOnExit(std::string& Text) : m_Text(Text) {}
    ~CWipeOnExit() { OPENSSL_cleanse(m_Text.data(), m_Text.size()); }
    CWipeOnExit(const CWipeOnExit&) = delete;
    CWipeOnExit& operator=(const CWipeOnExit&) = delete;

private:
    std::string& m_Text;
};

} // namespace

CSimAccounts CSimAccounts::Load(const std::string& Path)
{
    CSimAccounts Accounts;
    TQmfRef<CQmfCfgFile> FileP = SimReadCfg(Path);
    // NextChild() takes no node, so the root keeps the position of the walk; do not start another
    // walk of the same root inside the loop.
    for (CQmfCfgNode* NodeP = FileP->Root()->FirstChild(); NodeP;
         NodeP = FileP->Root()->NextChild()) {
        const std::string Where = SimCfgWhere(Path, NodeP->LineNum());
        if (strcasecmp(NodeP->NameP(), "account") != 0) continue;
        const std::string User = SimCfgString(*NodeP, "user");
        std::string Password = SimCfgString(*NodeP, "password");
        // Placed before the checks so that the password is wiped also when one of them throws.
        const CWipeOnExit Wipe(Password);
        // An empty password is accepted as long as the value is present; an empty user is not.
        if (User.empty() || !NodeP->GetValue("password")) {
            throw std::runtime_error(Where +
                                     ": an account needs a string user and a string password");
        }
        if (User.size() > MaxText || Password.size() > MaxText) {
            throw std::runtime_error(Where + ": a user id or password has at most " +
                                     std::to_string(MaxText) + " characters");
        }
        uint32_t Group = DefaultGroup;
        const CQmfCfgValue* GroupP = NodeP->GetValue("group");
        // Group 0 is refused because Group() returns 0 for an unknown user.
        if (GroupP &&
            (GroupP->ValueType() != QmfCfgU32 || GroupP->U32() == 0 || GroupP->U32() > MaxGroup)) {
            throw std::runtime_error(Where + ": a group is a u32 from 1 to " +
                                     std::to_string(MaxGroup));
        }
        if (GroupP) Group = GroupP->U32();
        // Must come before Add, which would silently overwrite the first account of that name.
        if (Accounts.m_Entries.count(User)) {
            throw std::runtime_error(Where + ": account '" + User + "' is given twice");
        }
        Accounts.Add(User, Password, Group);
    }
    if (Accounts.Count() == 0) throw std::runtime_error(Path + ": no account");
    return Accounts;
}

namespace {

// The verifier of a password, of Iterations rounds over a new salt.
template <typename VerifierT>
VerifierT MakeVerifier(const std::string& Password, uint32_t Iterations)
{
    VerifierT V;
    V.SaltBytes = NewSalt();
    V.Iterations = Iterations;
    V.Hash = DigestOf(V.SaltBytes, Iterations, Password.data(), Password.size());
    return V;
}

// Repeats the digest with the verifier's own salt and round count and compares in constant time,
// so the time taken does not tell how many bytes matched. A null password counts as an empty one.
template <typename VerifierT> bool Passes(const VerifierT& V, const char* PasswordP)
{
    const CSimAccounts::Digest Given =
        DigestOf(V.SaltBytes, V.Iterations, PasswordP ? PasswordP : "",
                 PasswordP ? std::strlen(PasswordP) : 0);
    return CRYPTO_memcmp(Given.data(), V.Hash.data(), Given.size()) == 0;
}

} // namespace

void CSimAccounts::Add(const std::string& User, const std::string& Password, uint32_t Group)
{
    // Creates the entry or reuses an existing one; clearing Changed keeps it out of the file
    // SaveChanged writes.
    Entry& E = m_Entries[User];
    E.Quick = MakeVerifier<Verifier>(Password, 0);
    E.Group = Group;
    E.Changed = false;
}

bool CSimAccounts::Check(const char* UserP, const char* PasswordP) const
{
    static const Verifier Nobody{};
    const auto It = m_Entries.find(UserP ? UserP : "");
    if (It == m_Entries.end()) {
        // The result is dropped on purpose: the call spends the one digest that a quick check of a
        // known user costs.
        Passes(Nobody, PasswordP);
        return false;
    }
    Entry& E = It->second;
    if (E.Quick) return Passes(*E.Quick, PasswordP);
    if (!Passes(E.Stored, PasswordP)) return false;
    // Reached only after the stored form has passed, so later logins take the quick path. This
    // fills a cache from a const method, which is why m_Entries is mutable and calls must not
    // overlap.
    E.Quick = MakeVerifier<Verifier>(PasswordP ? PasswordP : "", 0);
    return true;
}

uint32_t CSimAccounts::Group(const char* UserP) const
{
    const auto It = m_Entries.find(UserP ? UserP : "");
    return It == m_Entries.end() ? 0 : It->second.Group;
}

bool CSimAccounts::SetPassword(const std::string& User, const std::string& Password)
{
    const auto It = m_Entries.find(User);
    if (It == m_Entries.end()) return false;
    // The two verifiers get separate salts, so the quick digest has no visible relation to the
    // stored one. Nothing is written to disk until SaveChanged is called.
    It->second.Stored = MakeVerifier<Verifier>(Password, KdfIterations);
    It->second.Quick = MakeVerifier<Verifier>(Password, 0);
    It->second.Changed = true;
    return true;
}

bool CSimAccounts::SaveChanged(const std::string& Path) const
{
    try {
        TQmfRef<CQmfCfgFile> FileP(new CQmfCfgFile("passwords", 0, 1, 0));
        uint32_t Ndx = 0;
        for (const auto& [User, E] : m_Entries) {
            if (!E.Changed) continue;
            CQmfCfgNode* NodeP = FileP->Root()->AddChild("account", ++Ndx);
            *NodeP->AddValue("user") = User.c_str();
            NodeP->AddValue("salt")->Set(E.Stored.SaltBytes.data(),
                                         uint32_t(E.Stored.SaltBytes.size()));
            // An entry read from a file with a single SHA-256 round goes back in that form,
            // because the password itself is not known here and PBKDF2 cannot be computed from the
            // digest.
            if (E.Stored.Iterations == 0) {
                NodeP->AddValue("sha256")->Set(E.Stored.Hash.data(),
                                               uint32_t(E.Stored.Hash.size()));
                continue;
            }
            *NodeP->AddValue("kdf") = "pbkdf2-sha256";
            *NodeP->AddValue("iterations") = E.Stored.Iterations;
            NodeP->AddValue("key")->Set(E.Stored.Hash.data(), uint32_t(E.Stored.Hash.size()));
        }
        std::string Text = "# Passwords changed through the system status interface: "
                           "PBKDF2-HMAC-SHA-256 keys (sha256: one salted SHA-256 round, written "
                           "before).\n";
        std::string Body;
        FileP->ExportText(&Body);
        Text += Body;
        return SimWriteFile(Path, Text.data(), Text.size());
    } catch (const std::exception&) {
        return false;
    }
}

void CSimAccounts::LoadChanged(const std::string& Path)
{
    struct stat St;
    // Only a path that does not exist means no changed passwords; any other failure goes on to
    // SimReadCfg and is not taken for an empty file.
    if (::lstat(Path.c_str(), &St) != 0 && errno == ENOENT) return;
    TQmfRef<CQmfCfgFile> FileP = SimReadCfg(Path);
    for (CQmfCfgNode* NodeP = FileP->Root()->FirstChild(); NodeP;
         NodeP = FileP->Root()->NextChild()) {
        if (strcasecmp(NodeP->NameP(), "account") != 0) continue;
        Verifier Stored;
        const auto It = m_Entries.find(SimCfgString(*NodeP, "user"));
        const CQmfCfgValue* RoundsP = NodeP->GetValue("iterations");
        // All four conditions must hold for the PBKDF2 form. The upper limit bounds what one login
        // can cost: 10000000 rounds are about 17 times the 600000 used for new passwords.
        const bool Kdf = SimCfgString(*NodeP, "kdf") == "pbkdf2-sha256" && RoundsP &&
                         RoundsP->ValueType() == QmfCfgU32 && RoundsP->U32() != 0 &&
                         RoundsP->U32() <= MaxKdfIterations;
        if (Kdf) Stored.Iterations = RoundsP->U32();
        // An entry with a kdf or iterations value that did not qualify above is an error and is
        // not read as a sha256 one: iterations = 0 throws here.
        if (!BinaryOf(*NodeP, "salt", &Stored.SaltBytes) ||
            !BinaryOf(*NodeP, Kdf ? "key" : "sha256", &Stored.Hash) ||
            (!Kdf && (NodeP->GetValue("kdf") || RoundsP)))
            throw std::runtime_error(
                SimCfgWhere(Path, NodeP->LineNum()) +
                ": a changed password needs a user, a salt, and a key with kdf=\"pbkdf2-sha256\" "
                "and iterations from 1 to " +
                std::to_string(MaxKdfIterations) + " (or a sha256 digest)");
        // Skipped only after the checks, so a malformed entry throws even when its user is gone.
        if (It == m_Entries.end()) continue;
        It->second.Stored = Stored;
        // Check tries Quick first, so without this the password from the account file would still
        // be accepted and the changed one refused.
        It->second.Quick.reset();
        It->second.Changed = true;
    }
}
