// The simulator's accounts: reading the account file, digests of the passwords, checks.
#include "qmsim/CSimAccounts.h"

#include "Qmf/CQmfCfgFile.h"
#include "Qmf/CQmfCfgValue.h"
#include "Qmf/CQmfParseException.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <strings.h>

#include <cstring>
#include <stdexcept>

namespace {

CSimAccounts::Digest DigestOf(const char* TextP, size_t Len)
{
    CSimAccounts::Digest Out{};
    unsigned int OutLen = 0;
    if (EVP_Digest(TextP, Len, Out.data(), &OutLen, EVP_sha256(), nullptr) != 1 ||
        OutLen != Out.size())
        throw std::runtime_error("cannot compute a password digest");
    return Out;
}

// The string value Name of the account node, or empty when missing or not a string.
std::string StringOf(CQmfCfgNode& Node, const char* NameP)
{
    const CQmfCfgValue* ValueP = Node.GetValue(NameP);
    const char* TextP = nullptr;
    if (!ValueP || ValueP->Get(&TextP) != 0 || !TextP) return std::string();
    return TextP;
}

} // namespace

CSimAccounts CSimAccounts::Load(const std::string& Path)
{
    CSimAccounts Accounts;
    TQmfRef<CQmfCfgFile> FileP;
    try {
        FileP = new CQmfCfgFile(Path.c_str());
    } catch (const CQmfParseException& E) {
        // Line numbers count from 1 in messages, as editors show them.
        const std::string Line =
            E.LineNum() == 0xFFFFFFFF ? std::string() : ":" + std::to_string(E.LineNum() + 1);
        throw std::runtime_error(Path + Line + ": " + E.what());
    }
    for (CQmfCfgNode* NodeP = FileP->Root()->FirstChild(); NodeP;
         NodeP = FileP->Root()->NextChild()) {
        const std::string Where = Path + ":" + std::to_string(NodeP->LineNum() + 1);
        if (strcasecmp(NodeP->NameP(), "account") != 0) continue;
        const std::string User = StringOf(*NodeP, "user");
        std::string Password = StringOf(*NodeP, "password");
        if (User.empty() || !NodeP->GetValue("password")) {
            throw std::runtime_error(Where +
                                     ": an account needs a string user and a string password");
        }
        if (User.size() > MaxText || Password.size() > MaxText) {
            OPENSSL_cleanse(Password.data(), Password.size());
            throw std::runtime_error(Where + ": a user id or password has at most " +
                                     std::to_string(MaxText) + " characters");
        }
        if (Accounts.m_Digests.count(User))
            throw std::runtime_error(Where + ": account '" + User + "' is given twice");
        Accounts.Add(User, Password);
        OPENSSL_cleanse(Password.data(), Password.size());
    }
    if (Accounts.Count() == 0) throw std::runtime_error(Path + ": no account");
    return Accounts;
}

void CSimAccounts::Add(const std::string& User, const std::string& Password)
{
    m_Digests[User] = DigestOf(Password.data(), Password.size());
}

bool CSimAccounts::Check(const char* UserP, const char* PasswordP) const
{
    static const Digest Nobody{};
    const auto It = m_Digests.find(UserP ? UserP : "");
    const Digest& Expected = It == m_Digests.end() ? Nobody : It->second;
    const Digest Given =
        DigestOf(PasswordP ? PasswordP : "", PasswordP ? std::strlen(PasswordP) : 0);
    const bool Same = CRYPTO_memcmp(Given.data(), Expected.data(), Given.size()) == 0;
    return Same && It != m_Digests.end();
}
