// Tri_Ssl: TLS 1.2 or later on the task's context, and load failures logged without key
// material.
#include "Qmf/CQmfLogSink.h"
#include "Qmf/CQmfSyncCmd.h"
#include "ZerER/CTriTask.h"
#include "ZerER/TriStart.h"
#include "support/ActorTestSupport.h"
#include "support/CRecordingLog.h"
#include "support/TestCertificates.h"

#include <ace/SSL/SSL_Context.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

const char* const Secret = "TOPSECRETKEYMATERIAL";

struct SslCase
{
    const char* Name;
    const char* Cert;                  // "good", "missing" or null
    const char* Key;                   // "good", "other", "garbage" or null
    std::vector<std::string> Expected; // one substring per logged line
};

void PrintTo(const SslCase& C, std::ostream* OsP)
{
    *OsP << C.Name;
}

class TriSsl : public ::testing::TestWithParam<SslCase>
{
protected:
    void SetUp() override
    {
        m_LogP = new QmTest::CRecordingLog;
        ASSERT_EQ(Tri_Start(5, 5, nullptr, nullptr, TQmfRef<CQmfLogSink>(m_LogP), nullptr, nullptr,
                            false),
                  0u);
        std::ofstream(m_Certs.PathOf("garbage.pem")) << "-----BEGIN PRIVATE KEY-----\n"
                                                     << Secret << "\n-----END PRIVATE KEY-----\n";
    }
    void TearDown() override { EXPECT_EQ(Tri_Stop(), 0u); }

    std::string CertPath(const char* Which)
    {
        return std::string(Which) == "good" ? m_Certs.CertFile() : m_Certs.PathOf("missing.pem");
    }
    std::string KeyPath(const char* Which)
    {
        const std::string W = Which;
        if (W == "good") return m_Certs.KeyFile();
        if (W == "other") return m_Other.KeyFile();
        return m_Certs.PathOf("garbage.pem");
    }

    CTestCertificates m_Certs, m_Other;
    QmTest::CRecordingLog* m_LogP = nullptr;
};

TEST_P(TriSsl, ConfiguresTls12OrLaterAndLogsEachLoadFailure)
{
    const SslCase& C = GetParam();
    const std::string Cert = C.Cert ? CertPath(C.Cert) : "";
    const std::string Key = C.Key ? KeyPath(C.Key) : "";
    EXPECT_EQ(Tri_Ssl(C.Cert ? Cert.c_str() : nullptr, C.Key ? Key.c_str() : nullptr), 0u);

    CTriTask* TaskP = Tri_TaskP();
    int MinVersion = 0;
    bool HaveCert = false, HaveKey = false;
    RunOn(*TaskP, [&] {
        SSL_CTX* CtxP = TaskP->SslContextP()->context();
        MinVersion = static_cast<int>(SSL_CTX_get_min_proto_version(CtxP));
        HaveCert = SSL_CTX_get0_certificate(CtxP) != nullptr;
        HaveKey = SSL_CTX_get0_privatekey(CtxP) != nullptr;
        return 0u;
    });
    EXPECT_EQ(MinVersion, TLS1_2_VERSION);
    EXPECT_EQ(HaveCert, C.Cert && std::string(C.Cert) == "good");

    const std::vector<std::string> Lines = m_LogP->Lines();
    ASSERT_EQ(Lines.size(), C.Expected.size()) << ::testing::PrintToString(Lines);
    for (size_t i = 0; i < Lines.size(); ++i) {
        EXPECT_THAT(Lines[i], ::testing::StartsWith("e Tri_Ssl: "));
        EXPECT_THAT(Lines[i], ::testing::HasSubstr(C.Expected[i]));
        EXPECT_THAT(Lines[i], ::testing::Not(::testing::HasSubstr(Secret)));
    }
    if (C.Expected.empty()) {
        EXPECT_TRUE(HaveKey);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, TriSsl,
    ::testing::Values(
        SslCase{"GoodPair", "good", "good", {}},
        SslCase{"GarbageKey", "good", "garbage", {"private key from '/tmp/qmcert"}},
        SslCase{"MissingCertificate", "missing", "good", {"certificate from '/tmp/qmcert"}},
        SslCase{"KeyOfAnotherCertificate", "good", "other", {"private key from '/tmp/qmcert"}},
        SslCase{"NoFiles",
                nullptr,
                nullptr,
                {"certificate from '(none)'", "private key from '(none)'"}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
