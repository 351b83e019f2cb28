// Certificates for the simulator's TLS ports, made and checked with OpenSSL.
#include "qmsim/SimCertificates.h"

#include "qmsim/SimFiles.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

// Supplies the PEM files a TLS server needs, either by checking a pair handed in or by keeping an
// authority and a server pair in a data directory. The second way loads or makes the authority,
// tests the stored server pair against it and issues a new pair only when that test fails. Issue
// builds certificates in memory, WritePem puts them on disk, ReadCert and ReadKey bring them back.
// Nothing is remembered between calls except in those files. Failures leave as std::runtime_error,
// with OpenSSL's reason when its error queue holds one.
constexpr long ValidDays = 3650;

struct FreeKey
{
    void operator()(EVP_PKEY* P) const { EVP_PKEY_free(P); }
};
struct FreeCert
{
    void operator()(X509* P) const { X509_free(P); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, FreeKey>;
using CertPtr = std::unique_ptr<X509, FreeCert>;

// Reports the oldest queued OpenSSL error and drops the rest, so that a later failure cannot show
// a stale reason. With an empty queue, as after a failed rename, the message is What alone.
[[noreturn]] void Fail(const std::string& What)
{
    const unsigned long Code = ERR_get_error();
    char Reason[256] = {};
    if (Code != 0) ERR_error_string_n(Code, Reason, sizeof Reason);
    ERR_clear_error();
    throw std::runtime_error(What + (Code != 0 ? std::string(" (") + Reason + ")" : ""));
}

// Takes the first certificate in the file. The stream is closed before the result is tested, so
// the throw leaks no handle.
CertPtr ReadCert(const std::string& Path)
{
    FILE* FileP = std::fopen(Path.c_str(), "r");
    if (!FileP) throw std::runtime_error(Path + ": cannot be read");
    CertPtr CertP(PEM_read_X509(FileP, nullptr, nullptr, nullptr));
    std::fclose(FileP);
    if (!CertP) Fail(Path + ": not a PEM certificate");
    return CertP;
}

KeyPtr ReadKey(const std::string& Path)
{
    FILE* FileP = std::fopen(Path.c_str(), "r");
    if (!FileP) throw std::runtime_error(Path + ": cannot be read");
    KeyPtr KeyP(PEM_read_PrivateKey(FileP, nullptr, nullptr, nullptr));
    std::fclose(FileP);
    if (!KeyP) Fail(Path + ": not a PEM private key");
    return KeyP;
}

// Written next to Path and renamed onto it, so a reader never sees half a file; Mode applies
// from the start.
void WritePem(const std::string& Path, mode_t Mode, EVP_PKEY* KeyP, X509* CertP)
{
    // A leftover from an interrupted run must go first, because O_EXCL below refuses a name that
    // exists.
    const std::string Temp = Path + ".new";
    ::unlink(Temp.c_str());
    // O_EXCL guarantees a new file, which is what makes Mode count: open ignores it for a file
    // that already exists.
    const int Fd = ::open(Temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, Mode);
    if (Fd < 0) throw std::runtime_error(Temp + ": cannot be created");
    FILE* FileP = ::fdopen(Fd, "w");
    if (!FileP) {
        ::close(Fd);
        throw std::runtime_error(Temp + ": cannot be written");
    }
    // CertP decides what is written, so a caller passes null for it to write the key. The null
    // cipher stores the key without a pass phrase.
    const int Ok = CertP ? PEM_write_X509(FileP, CertP)
                         : PEM_write_PrivateKey(FileP, KeyP, nullptr, nullptr, 0, nullptr, nullptr);
    // fclose flushes the buffer, so a full disk may show only here; it must run even after a
    // failed write, hence outside the condition below.
    const bool Closed = std::fclose(FileP) == 0;
    if (!Ok || !Closed || ::rename(Temp.c_str(), Path.c_str()) != 0) {
        ::unlink(Temp.c_str());
        Fail(Path + ": cannot be written");
    }
}

// Ctx tells OpenSSL where derived values come from: "hash" is computed from the public key of
// CertP, "keyid" is copied from the key identifier of IssuerP. Both must be set before the call.
void AddExt(X509* CertP, X509* IssuerP, int Nid, const std::string& Value)
{
    X509V3_CTX Ctx;
    X509V3_set_ctx_nodb(&Ctx);
    X509V3_set_ctx(&Ctx, IssuerP, CertP, nullptr, nullptr, 0);
    X509_EXTENSION* ExtP = X509V3_EXT_conf_nid(nullptr, &Ctx, Nid, Value.c_str());
    if (!ExtP) Fail("certificate extension " + Value);
    // Adds a copy at the end (-1), so ExtP is still owned here and is freed next.
    X509_add_ext(CertP, ExtP, -1);
    X509_EXTENSION_free(ExtP);
}

// A certificate for Name over the public key of KeyP; self-signed when IssuerCertP is null.
CertPtr Issue(const char* NameP, EVP_PKEY* KeyP, const std::string& AltNames, X509* IssuerCertP,
              EVP_PKEY* IssuerKeyP)
{
    CertPtr CertP(X509_new());
    if (!CertP) Fail("certificate");
    // The field counts from zero: 2 means X.509 version 3, the one that allows extensions.
    X509_set_version(CertP.get(), 2);
    uint64_t Serial = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&Serial), sizeof Serial) != 1) Fail("serial");
    // The shift clears the top bit, so the serial is at most 0x7FFFFFFFFFFFFFFF and fits eight DER
    // bytes without a leading zero.
    ASN1_INTEGER_set_uint64(X509_get_serialNumber(CertP.get()), Serial >> 1);
    // Starts an hour back, so a client whose clock runs slightly behind still accepts a new
    // certificate.
    X509_gmtime_adj(X509_getm_notBefore(CertP.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(CertP.get()), ValidDays * 24 * 3600);
    X509_set_pubkey(CertP.get(), KeyP);
    X509_NAME* SubjectP = X509_get_subject_name(CertP.get());
    X509_NAME_add_entry_by_txt(SubjectP, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(NameP), -1, -1, 0);
    // A self-signed certificate is its own issuer, so its subject must be complete before the name
    // is copied as the issuer.
    X509* SignerCertP = IssuerCertP ? IssuerCertP : CertP.get();
    X509_set_issuer_name(CertP.get(), X509_get_subject_name(SignerCertP));
    // Empty AltNames is what marks an authority; the null issuer only decides who signs.
    const bool IsCa = AltNames.empty();
    AddExt(CertP.get(), SignerCertP, NID_basic_constraints, IsCa ? "critical,CA:TRUE" : "CA:FALSE");
    AddExt(CertP.get(), SignerCertP, NID_subject_key_identifier, "hash");
    if (IsCa) {
        AddExt(CertP.get(), SignerCertP, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExt(CertP.get(), SignerCertP, NID_authority_key_identifier, "keyid");
        AddExt(CertP.get(), SignerCertP, NID_key_usage, "critical,digitalSignature");
        AddExt(CertP.get(), SignerCertP, NID_ext_key_usage, "serverAuth");
        AddExt(CertP.get(), SignerCertP, NID_subject_alt_name, AltNames);
    }
    // Signing comes last because the signature covers every field and extension set above.
    if (X509_sign(CertP.get(), IssuerKeyP ? IssuerKeyP : KeyP, EVP_sha256()) == 0)
        Fail("signing a certificate");
    return CertP;
}

bool IsAddress(const std::string& Text)
{
    in_addr Addr4;
    in6_addr Addr6;
    return ::inet_pton(AF_INET, Text.c_str(), &Addr4) == 1 ||
           ::inet_pton(AF_INET6, Text.c_str(), &Addr6) == 1;
}

// Addresses and host names are separate kinds of entry in a certificate, so each needs its own
// check. Errors come back as negative numbers, hence the comparison with 1.
bool Names(X509* CertP, const std::string& Address)
{
    return IsAddress(Address) ? X509_check_ip_asc(CertP, Address.c_str(), 0) == 1
                              : X509_check_host(CertP, Address.c_str(), 0, 0, nullptr) == 1;
}

// Whether the kept server certificate can serve Address under the authority.
bool StillGood(const std::string& CertFile, const std::string& KeyFile, X509* CaP,
               const std::string& Address)
{
    if (!SimExists(CertFile) || !SimExists(KeyFile)) return false;
    try {
        CertPtr CertP = ReadCert(CertFile);
        KeyPtr KeyP = ReadKey(KeyFile);
        EVP_PKEY* CaKeyP = X509_get0_pubkey(CaP);
        // The pair must match, carry the authority's signature, be unexpired and name Address.
        // X509_cmp_current_time gives 0 for a time it cannot read, which counts as not good.
        return X509_check_private_key(CertP.get(), KeyP.get()) == 1 && CaKeyP &&
               X509_verify(CertP.get(), CaKeyP) == 1 &&
               X509_cmp_current_time(X509_get0_notAfter(CertP.get())) > 0 &&
               Names(CertP.get(), Address);
    } catch (const std::runtime_error&) {
        // An unreadable or damaged file means the pair is replaced, not that the start fails.
        ERR_clear_error();
        return false;
    }
}

} // namespace

SimTlsFiles SimGivenCertificate(const std::string& CertFile, const std::string& KeyFile)
{
    CertPtr CertP = ReadCert(CertFile);
    KeyPtr KeyP = ReadKey(KeyFile);
    if (X509_check_private_key(CertP.get(), KeyP.get()) != 1)
        Fail(KeyFile + ": not the key of " + CertFile);
    return SimTlsFiles{CertFile, KeyFile, std::string()};
}

SimTlsFiles SimOwnCertificate(const std::string& DataDir, const std::string& Address,
                              std::vector<std::string>* NotesP)
{
    SimMakeDirectory(DataDir);
    const SimTlsFiles Files{DataDir + "/server.pem", DataDir + "/server-key.pem",
                            DataDir + "/ca.pem"};
    const std::string CaKeyFile = DataDir + "/ca-key.pem";
    CertPtr CaP;
    KeyPtr CaKeyP;
    // One file of the two is enough to enter here, and then both must load: a lone ca.pem ends in
    // an exception instead of a new authority that existing clients would not trust.
    if (SimExists(Files.Ca) || SimExists(CaKeyFile)) {
        CaP = ReadCert(Files.Ca);
        CaKeyP = ReadKey(CaKeyFile);
        if (X509_check_private_key(CaP.get(), CaKeyP.get()) != 1)
            Fail(CaKeyFile + ": not the key of " + Files.Ca);
    } else {
        CaKeyP.reset(EVP_EC_gen("P-256"));
        if (!CaKeyP) Fail("key generation");
        CaP = Issue("qmsim authority", CaKeyP.get(), std::string(), nullptr, nullptr);
        WritePem(CaKeyFile, 0600, CaKeyP.get(), nullptr);
        WritePem(Files.Ca, 0644, nullptr, CaP.get());
        if (NotesP) NotesP->push_back("made the certificate authority " + Files.Ca);
    }
    if (StillGood(Files.Cert, Files.Key, CaP.get(), Address)) return Files;
    std::string AltNames = "DNS:localhost,IP:127.0.0.1";
    if (Address != "localhost" && Address != "127.0.0.1")
        AltNames += (IsAddress(Address) ? ",IP:" : ",DNS:") + Address;
    KeyPtr KeyP(EVP_EC_gen("P-256"));
    if (!KeyP) Fail("key generation");
    CertPtr CertP = Issue("qmsim", KeyP.get(), AltNames, CaP.get(), CaKeyP.get());
    // If the run stops between these two writes, the new key does not match the old certificate,
    // and StillGood has the pair issued again on the next start.
    WritePem(Files.Key, 0600, KeyP.get(), nullptr);
    WritePem(Files.Cert, 0644, nullptr, CertP.get());
    if (NotesP) NotesP->push_back("made the server certificate " + Files.Cert + " for " + AltNames);
    return Files;
}
