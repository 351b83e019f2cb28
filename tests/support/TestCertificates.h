// Certificates and keys made at run time for TLS tests, as PEM files in temporary directories
// that are removed again with their owner.
#pragma once

#include <string>

// A fresh P-256 key and a self-signed certificate for CommonName.
class CTestCertificates
{
public:
    explicit CTestCertificates(const char* CommonNameP = "localhost");
    ~CTestCertificates();
    CTestCertificates(const CTestCertificates&) = delete;
    CTestCertificates& operator=(const CTestCertificates&) = delete;

    const std::string& CertFile() const { return m_CertFile; }
    const std::string& KeyFile() const { return m_KeyFile; }
    // A path in the same directory for further files of the test.
    std::string PathOf(const char* NameP) const { return m_Dir + "/" + NameP; }

private:
    std::string m_Dir;
    std::string m_CertFile;
    std::string m_KeyFile;
};

// A small PKI: a CA; a server certificate it signed for localhost and 127.0.0.1; one like it
// that also carries some 12 KiB of further names, so that its handshake flight outgrows a small
// socket buffer; a certificate it signed for another host only; and a self-signed certificate
// for localhost and 127.0.0.1 that the CA does not vouch for. The CA also sits in a hashed
// directory, for trust set by directory.
class CTestPki
{
public:
    struct Pair
    {
        std::string Cert;
        std::string Key;
    };

    CTestPki();
    ~CTestPki();
    // One PKI for the whole test program, made on first use and removed at exit.
    static const CTestPki& Shared();
    CTestPki(const CTestPki&) = delete;
    CTestPki& operator=(const CTestPki&) = delete;

    const std::string& CaFile() const { return m_CaFile; }
    const std::string& CaDir() const { return m_CaDir; }
    const Pair& Server() const { return m_Server; }
    const Pair& BigServer() const { return m_BigServer; }
    const Pair& OtherHost() const { return m_OtherHost; }
    const Pair& SelfSigned() const { return m_SelfSigned; }

private:
    std::string m_Dir;
    std::string m_CaFile;
    std::string m_CaDir;
    Pair m_Server;
    Pair m_BigServer;
    Pair m_OtherHost;
    Pair m_SelfSigned;
};
