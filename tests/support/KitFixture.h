// A transport test with the server kit serving the test protocol, answering with echoes unless a
// test says otherwise, and holding answers back on demand.
#pragma once

#include "serverkit/CKitServer.h"
#include "support/TestProtocol.h"
#include "support/TransportFixture.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace QmTest {

class KitTest : public TransportTest
{
protected:
    // Serves ConfigP on a free port of Type; the kit logs to the test's log when Log is set.
    void StartKit(const TriConfig* ConfigP = TestConfig(), TriServerType Type = TriServer_Tcp,
                  bool Log = true);
    void TearDown() override;

    // From now on requests are not answered; their responders are kept for the test.
    void HoldAnswers();
    // Waits until Count responders are kept and returns them (empty after the deadline).
    std::vector<TQmfRef<CTriRspTx>>
    Held(size_t Count, std::chrono::milliseconds Deadline = std::chrono::seconds(10));

    const TriConfig* m_ConfigP = nullptr;
    std::unique_ptr<CKitServer> m_Kit;

private:
    std::mutex m_HeldMutex;
    std::vector<TQmfRef<CTriRspTx>> m_Held;
};

} // namespace QmTest
