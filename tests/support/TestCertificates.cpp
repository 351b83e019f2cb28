// Test certificates made with OpenSSL: self-signed ones, and a CA with certificates it signs.
#include "support/TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

// Generates keys and certificates with OpenSSL at run time and writes them as PEM files into a
// fresh temporary directory, which the owning object removes when destroyed. One class makes a
// single self-signed pair; the other makes a CA, server certificates signed by it and one that is
// self-signed. Each certificate is built in memory, written out and then freed, so that the
// objects keep only paths. Failures in the helpers that check for them are thrown as runtime
// errors.
void WritePem(const std::string& Path, EVP_PKEY* KeyP, X509* CertP)
{
    FILE* FileP = std::fopen(Path.c_str(), "w");
    if (!FileP) throw std::runtime_error("cannot write " + Path);
    // A certificate takes precedence over a key, so callers pass null for the one they don't want.
    // The key is written without encryption, as no cipher is given.
    const int Ok = CertP ? PEM_write_X509(FileP, CertP)
                         : PEM_write_PrivateKey(FileP, KeyP, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(FileP);
    // Thrown only after the file is closed, so that the handle does not leak.
    if (!Ok) throw std::runtime_error("cannot encode " + Path);
}

std::string MakeTempDir()
{
    const char* BaseP = std::getenv("TMPDIR");
    std::string Template = std::string(BaseP && *BaseP ? BaseP : "/tmp") + "/qmcertXXXXXX";
    if (!mkdtemp(Template.data())) throw std::runtime_error("mkdtemp");
    return Template;
}

void AddExt(X509* CertP, X509* IssuerP, int Nid, const char* ValueP)
{
    X509V3_CTX Ctx;
    X509V3_set_ctx_nodb(&Ctx);
    // The context lets extension values refer to the certificates: "hash" is computed from the
    // subject's public key, which must therefore be set before this is called.
    X509V3_set_ctx(&Ctx, IssuerP, CertP, nullptr, nullptr, 0);
    X509_EXTENSION* ExtP = X509V3_EXT_conf_nid(nullptr, &Ctx, Nid, ValueP);
    if (!ExtP) throw std::runtime_error("certificate extension");
    X509_add_ext(CertP, ExtP, -1);
    // X509_add_ext stores a copy, so the extension made here is still ours to free.
    X509_EXTENSION_free(ExtP);
}

// Plain owning pointers without a destructor: whoever receives one must pass it to Free once,
// after any certificate it has to sign is made.
struct Issued
{
    EVP_PKEY* KeyP;
    X509* CertP;
};

// A certificate for CommonName with the given subject alternative names (null: none), signed by
// the issuer (null: by its own key).
Issued MakeCert(const char* CommonNameP, const char* AltNamesP, bool IsCa, const Issued* IssuerP,
                long Serial)
{
    Issued Out{EVP_EC_gen("P-256"), X509_new()};
    if (!Out.KeyP || !Out.CertP) throw std::runtime_error("key generation");
    // The version field counts from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(Out.CertP, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(Out.CertP), Serial);
    // Valid from an hour ago until a day from now, so a small clock difference does not make it
    // not yet valid.
    X509_gmtime_adj(X509_getm_notBefore(Out.CertP), -3600);
    X509_gmtime_adj(X509_getm_notAfter(Out.CertP), 24 * 3600);
    X509_set_pubkey(Out.CertP, Out.KeyP);
    X509_NAME* NameP = X509_get_subject_name(Out.CertP);
    X509_NAME_add_entry_by_txt(NameP, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(CommonNameP), -1, -1, 0);
    // A self-signed certificate is its own issuer. Its subject name must be complete by now,
    // because the issuer name is copied from it.
    X509* IssuerCertP = IssuerP ? IssuerP->CertP : Out.CertP;
    X509_set_issuer_name(Out.CertP, X509_get_subject_name(IssuerCertP));
    AddExt(Out.CertP, IssuerCertP, NID_basic_constraints, IsCa ? "critical,CA:TRUE" : "CA:FALSE");
    AddExt(Out.CertP, IssuerCertP, NID_subject_key_identifier, "hash");
    if (IsCa) {
        AddExt(Out.CertP, IssuerCertP, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExt(Out.CertP, IssuerCertP, NID_key_usage, "critical,digitalSignature");
        AddExt(Out.CertP, IssuerCertP, NID_ext_key_usage, "serverAuth");
    }
    if (AltNamesP) AddExt(Out.CertP, IssuerCertP, NID_subject_alt_name, AltNamesP);
    // Signing comes last because the signature covers the names, dates, key and extensions set
    // above; a later change would invalidate it.
    X509_sign(Out.CertP, IssuerP ? IssuerP->KeyP : Out.KeyP, EVP_sha256());
    return Out;
}

void Free(Issued& I)
{
    X509_free(I.CertP);
    EVP_PKEY_free(I.KeyP);
}

CTestPki::Pair WritePair(const std::string& Dir, const char* StemP, Issued& I)
{
    CTestPki::Pair P{Dir + "/" + StemP + ".crt", Dir + "/" + StemP + ".key"};
    WritePem(P.Cert, nullptr, I.CertP);
    WritePem(P.Key, I.KeyP, nullptr);
    return P;
}

} // namespace

CTestCertificates::CTestCertificates(const char* CommonNameP)
{
    m_Dir = MakeTempDir();
    m_CertFile = m_Dir + "/cert.pem";
    m_KeyFile = m_Dir + "/key.pem";
    Issued I = MakeCert(CommonNameP, nullptr, false, nullptr, 1);
    WritePem(m_CertFile, nullptr, I.CertP);
    WritePem(m_KeyFile, I.KeyP, nullptr);
    Free(I);
}

CTestCertificates::~CTestCertificates()
{
    std::error_code Ignored;
    std::filesystem::remove_all(m_Dir, Ignored);
}

CTestPki::CTestPki()
{
    m_Dir = MakeTempDir();
    Issued Ca = MakeCert("Quillmor Test CA", nullptr, true, nullptr, 1);
    Issued Server = MakeCert("localhost", "DNS:localhost,IP:127.0.0.1", false, &Ca, 2);
    std::string BigNames = "DNS:localhost,IP:127.0.0.1";
    // Each padding name has 30 to 32 characters, so the 320 names add over 10000 bytes, giving a
    // certificate much larger than the others.
    for (int i = 0; i < 320; ++i)
        BigNames += ",DNS:padding-name-" + std::to_string(i) + ".example.invalid";
    Issued Big = MakeCert("localhost", BigNames.c_str(), false, &Ca, 5);
    Issued Other = MakeCert("other.invalid", "DNS:other.invalid", false, &Ca, 3);
    // Carries the same names as the server certificate but is not signed by the CA, so only the
    // chain of trust differs.
    Issued Self = MakeCert("localhost", "DNS:localhost,IP:127.0.0.1", false, nullptr, 4);
    m_CaFile = m_Dir + "/ca.crt";
    WritePem(m_CaFile, nullptr, Ca.CertP);
    m_CaDir = m_Dir + "/trusted";
    std::filesystem::create_directory(m_CaDir);
    char HashName[32];
    // OpenSSL looks up a CA in a directory by file name: the subject name hash as eight hex
    // digits, then ".0" for the first certificate with that hash.
    std::snprintf(HashName, sizeof HashName, "/%08lx.0", X509_subject_name_hash(Ca.CertP));
    WritePem(m_CaDir + HashName, nullptr, Ca.CertP);
    m_Server = WritePair(m_Dir, "server", Server);
    m_BigServer = WritePair(m_Dir, "big", Big);
    m_OtherHost = WritePair(m_Dir, "other", Other);
    m_SelfSigned = WritePair(m_Dir, "self", Self);
    for (Issued* I : {&Ca, &Server, &Big, &Other, &Self})
        Free(*I);
}

const CTestPki& CTestPki::Shared()
{
    // Made on the first call, so the keys are generated once per process; the directory is removed
    // at normal program exit.
    static const CTestPki Pki;
    return Pki;
}

CTestPki::~CTestPki()
{
    // The overload with an error code reports a failed removal there instead of throwing out of a
    // destructor.
    std::error_code Ignored;
    std::filesystem::remove_all(m_Dir, Ignored);
}
