// Temporary self-signed certificates and keys for TLS tests.
#pragma once

#include <string>

// Writes a fresh P-256 key and a self-signed certificate for CommonName as PEM files into a new
// temporary directory, removed again by the destructor.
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
