// The process log of the public clients: standard error for warnings and errors by default, a
// program's handler once set, and the lines of a failed connection with their reason.
#include "Tavrin/QuillmorLog.h"
#include "Qmf/QmfResultCodes.h"
#include "Tavrin/GeneralException.h"
#include "facade/BareClient.h"
#include "support/FacadeRaised.h"
#include "support/Loopback.h"
#include "support/TestProtocol.h"
#include "support/TransportFixture.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace QmTest;
using namespace Tavrin::QuillmorDotNet;

namespace {

// Checks where log lines go. Without a handler, a warning and an error reach standard error with
// their level in front, while an information line is dropped. With a handler set, a client's
// failed connection is reported to it and standard error stays empty.
TEST(QuillmorLog, DefaultWritesWarningsAndErrorsToStandardError)
{
    testing::internal::CaptureStderr();
    QuillmorLog::Write(LogLevel::Information, "connected");
    QuillmorLog::Write(LogLevel::Warning, "no answer");
    QuillmorLog::Write(LogLevel::Error, "broken");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "quillmor: warning: no answer\nquillmor: error: broken\n");
}

class QuillmorLogClient : public TransportTest
{
protected:
    void TearDown() override
    {
        // The handler belongs to the process, not to the fixture. TearDown clears it even when an
        // assertion ends the test early.
        QuillmorLog::SetHandler(nullptr);
        TransportTest::TearDown();
    }
};

TEST_F(QuillmorLogClient, AProgramsHandlerGetsEveryLineOfItsClients)
{
    // Taken by the handler and by the checks, since lines may arrive on another thread.
    std::mutex Lock;
    std::vector<std::pair<LogLevel, std::string>> Lines;
    QuillmorLog::SetHandler([&](LogLevel Level, const std::string& Text) {
        std::lock_guard<std::mutex> Guard(Lock);
        Lines.emplace_back(Level, Text);
    });
    testing::internal::CaptureStderr();
    const std::string Host = RandomLoopback(); // nothing listens there
    {
        // The inner block destroys the client before the lines are examined.
        BareClient Client(TestConfig(2000, 2000), Host, "ops", "secret", ModuleType::System,
                          TransportType::Tcp);
        const auto E = Raised<GeneralException>([&] { Client.ConnectAndWait(10000); });
        EXPECT_EQ(E.FailCode(), int64_t{TriRc::TransportFailure});
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    std::lock_guard<std::mutex> Guard(Lock);
    // Searches within the text, so a line may carry more around the reason. The host is random and
    // therefore built into the expected text.
    const auto Failure = std::find_if(Lines.begin(), Lines.end(), [&](const auto& L) {
        return L.first == LogLevel::Warning && L.second.find("Connect failure (41100001): " + Host +
                                                             ":50204: connect: Connection "
                                                             "refused") != std::string::npos;
    });
    EXPECT_NE(Failure, Lines.end()) << testing::PrintToString(Lines.size());
    // The password given to the client must not appear in a line of any level.
    for (const auto& L : Lines)
        EXPECT_EQ(L.second.find("secret"), std::string::npos) << L.second;
}

} // namespace
