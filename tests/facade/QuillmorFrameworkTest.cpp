// The public framework start and stop.
#include "Tavrin/QuillmorFramework.h"
#include "Qmf/CQmfActor.h"
#include "Qmf/QmfResultCodes.h"
#include "Tavrin/GeneralException.h"
#include "ZerER/CTriTask.h"
#include "ZerER/TriStart.h"
#include "ZerER/TriTls.h"
#include "support/ActorTestSupport.h"
#include "support/CScopedEnv.h"
#include "support/FacadeRaised.h"
#include "support/TestCertificates.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using Tavrin::QuillmorDotNet::GeneralException;
using Tavrin::QuillmorDotNet::QuillmorFramework;

// Drives the framework through its static calls and checks the effect on the task behind Tri_TaskP
// and on the transport's TLS state. One test starts, starts again, queues work, stops and
// restarts; the other changes the trust settings by setter and then through environment variables.
// Both work on state of the whole process, so the first ends with the framework stopped and the
// second with the CA file and directory cleared.
TEST(QuillmorFramework, StartsOnceStopsAfterQueuedWorkAndStartsAgain)
{
    EXPECT_EQ(QuillmorFramework::GetCompatibilityNumber(), 2);
    EXPECT_EQ(QuillmorFramework::ClientCount(), 0);
    // Taken before the start, so the later checks are relative: one more actor while the framework
    // runs, the same number after the stop.
    const uint32_t Actors = CQmfActor::InstanceCount();

    ASSERT_EQ(QuillmorFramework::StartFramework(), 0);
    CTriTask* TaskP = Tri_TaskP();
    ASSERT_NE(TaskP, nullptr);
    // Starts are not counted. The repeated call succeeds and keeps the same task, and the single
    // StopFramework below is enough to end it.
    EXPECT_EQ(QuillmorFramework::StartFramework(), 0);
    EXPECT_EQ(Tri_TaskP(), TaskP);
    EXPECT_EQ(CQmfActor::InstanceCount(), Actors + 1);
    EXPECT_EQ(TaskP->MaxClients(), 5u);
    EXPECT_EQ(TaskP->MaxServers(), 5u);

    TaskP->ClientInc(nullptr);
    EXPECT_EQ(QuillmorFramework::ClientCount(), 1);
    TaskP->ClientDec(nullptr);

    std::atomic<bool> Release{false};
    std::atomic<int> Ran{0};
    // This command holds the task until Release is set, so the two increments queue up behind it.
    // The lambdas refer to locals of the test and must have run before it returns.
    TaskP->Qi(new CFnCmd([&] {
        while (!Release)
            std::this_thread::yield();
    }));
    for (int i = 0; i < 2; ++i)
        TaskP->Qi(new CFnCmd([&] { ++Ran; }));
    // Must come before the stop: a stop that waits for queued work would hang on the spinning
    // command.
    Release = true;
    EXPECT_EQ(QuillmorFramework::StopFramework(), 0);
    EXPECT_EQ(Ran, 2);
    EXPECT_EQ(Tri_TaskP(), nullptr);
    EXPECT_EQ(CQmfActor::InstanceCount(), Actors);

    // A stopped framework starts again with a new task.
    ASSERT_EQ(QuillmorFramework::StartFramework(), 0);
    EXPECT_NE(Tri_TaskP(), nullptr);
    EXPECT_EQ(QuillmorFramework::StopFramework(), 0);
    EXPECT_EQ(QuillmorFramework::StopFramework(), 0);
}

TEST(QuillmorFramework, TlsTrustSettingsReachTheTransport)
{
    CTestPki Pki;
    EXPECT_EQ(QuillmorFramework::TlsCaFile(), "");
    EXPECT_TRUE(QuillmorFramework::TlsVerifyPeer());

    QuillmorFramework::SetTlsCaFile(Pki.CaFile());
    QuillmorFramework::SetTlsCaDirectory(Pki.CaDir());
    EXPECT_EQ(QuillmorFramework::TlsCaFile(), Pki.CaFile());
    EXPECT_EQ(QuillmorFramework::TlsCaDirectory(), Pki.CaDir());
    // A file that cannot be read is refused with its code and stays the setting, trusting
    // nothing, until it is changed.
    EXPECT_EQ(QmTest::FailCodeOf([] { QuillmorFramework::SetTlsCaFile("/nonexistent/ca.pem"); }),
              int64_t{TriRc::OpenFail});
    EXPECT_EQ(QuillmorFramework::TlsCaFile(), "/nonexistent/ca.pem");
    // Null and the empty string both clear a setting, and the getter then returns an empty string.
    QuillmorFramework::SetTlsCaFile(nullptr);
    QuillmorFramework::SetTlsCaDirectory("");
    EXPECT_EQ(QuillmorFramework::TlsCaFile(), "");
    EXPECT_EQ(QuillmorFramework::TlsCaDirectory(), "");

    QuillmorFramework::SetTlsVerifyPeer(false);
    EXPECT_FALSE(Tri_TlsVerifyingPeer());
    QuillmorFramework::SetTlsVerifyPeer(true);
    EXPECT_TRUE(Tri_TlsVerifyingPeer());

    {
        CScopedEnv File("QUILLMOR_TLS_CA_FILE", Pki.CaFile().c_str());
        CScopedEnv NoVerify("QUILLMOR_TLS_NO_VERIFY", "yes");
        QuillmorFramework::ApplyTlsEnvironment();
        EXPECT_EQ(QuillmorFramework::TlsCaFile(), Pki.CaFile());
        EXPECT_FALSE(QuillmorFramework::TlsVerifyPeer());
    }
    {
        CScopedEnv File("QUILLMOR_TLS_CA_FILE", "/nonexistent/ca.pem");
        CScopedEnv Dir("QUILLMOR_TLS_CA_DIR", Pki.CaDir().c_str());
        CScopedEnv NoVerify("QUILLMOR_TLS_NO_VERIFY", "0");
        // The unreadable file raises the exception, yet the directory and the verify flag are
        // still applied. Verification was off after the previous block, so finding it on shows
        // that "0" was read.
        EXPECT_THROW(QuillmorFramework::ApplyTlsEnvironment(), GeneralException);
        EXPECT_EQ(QuillmorFramework::TlsCaFile(), "/nonexistent/ca.pem");
        EXPECT_EQ(QuillmorFramework::TlsCaDirectory(), Pki.CaDir());
        EXPECT_TRUE(QuillmorFramework::TlsVerifyPeer());
    }
    QuillmorFramework::SetTlsCaFile(nullptr);
    QuillmorFramework::SetTlsCaDirectory(nullptr);
}

} // namespace
