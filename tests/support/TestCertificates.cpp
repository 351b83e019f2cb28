// Self-signed test certificates made with OpenSSL.
#include "support/TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {

void WritePem(const std::string& Path, EVP_PKEY* KeyP, X509* CertP)
{
    FILE* FileP = std::fopen(Path.c_str(), "w");
    if (!FileP) throw std::runtime_error("cannot write " + Path);
    const int Ok = CertP ? PEM_write_X509(FileP, CertP)
                         : PEM_write_PrivateKey(FileP, KeyP, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(FileP);
    if (!Ok) throw std::runtime_error("cannot encode " + Path);
}

} // namespace

CTestCertificates::CTestCertificates(const char* CommonNameP)
{
    char Template[] = "/tmp/qmcertXXXXXX";
    if (!mkdtemp(Template)) throw std::runtime_error("mkdtemp");
    m_Dir = Template;
    m_CertFile = m_Dir + "/cert.pem";
    m_KeyFile = m_Dir + "/key.pem";

    EVP_PKEY* KeyP = EVP_EC_gen("P-256");
    X509* CertP = X509_new();
    if (!KeyP || !CertP) throw std::runtime_error("key generation");
    ASN1_INTEGER_set(X509_get_serialNumber(CertP), 1);
    X509_gmtime_adj(X509_getm_notBefore(CertP), -3600);
    X509_gmtime_adj(X509_getm_notAfter(CertP), 24 * 3600);
    X509_set_pubkey(CertP, KeyP);
    X509_NAME* NameP = X509_get_subject_name(CertP);
    X509_NAME_add_entry_by_txt(NameP, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(CommonNameP), -1, -1, 0);
    X509_set_issuer_name(CertP, NameP);
    X509_sign(CertP, KeyP, EVP_sha256());
    WritePem(m_CertFile, nullptr, CertP);
    WritePem(m_KeyFile, KeyP, nullptr);
    X509_free(CertP);
    EVP_PKEY_free(KeyP);
}

CTestCertificates::~CTestCertificates()
{
    std::error_code Ignored;
    std::filesystem::remove_all(m_Dir, Ignored);
}
