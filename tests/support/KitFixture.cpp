// The kit fixture.
#include "support/KitFixture.h"

#include "support/WaitFor.h"

namespace QmTest {

// Runs a kit that echoes until HoldAnswers swaps its handler, so StartKit must come first. The
// holding handler and Held share m_Held under m_HeldMutex. TearDown drops the kit and the kept
// responders before the base class cleans up.
void KitTest::StartKit(const TriConfig* ConfigP, TriServerType Type, bool Log)
{
    m_ConfigP = ConfigP;
    m_Kit = std::make_unique<CKitServer>(TestKitProtocol(ConfigP),
                                         Log ? TQmfRef<CQmfLogSink>(m_LogP.Get())
                                             : TQmfRef<CQmfLogSink>());
    AnswerWithEcho(*m_Kit);
    ASSERT_EQ(m_Kit->Serve(0, Type), 0u);
}

void KitTest::TearDown()
{
    m_Kit.reset();
    {
        std::lock_guard<std::mutex> Lock(m_HeldMutex);
        m_Held.clear();
    }
    TransportTest::TearDown();
}

void KitTest::HoldAnswers()
{
    m_Kit->OnRequest([this](CKitSession&, TQmfRef<CTriPdu>, TQmfRef<CTriRspTx> RspP, bool) {
        // Without a responder there is nothing to answer later, so it does not count towards Held.
        if (!RspP) return;
        std::lock_guard<std::mutex> Lock(m_HeldMutex);
        m_Held.push_back(RspP);
    });
}

std::vector<TQmfRef<CTriRspTx>> KitTest::Held(size_t Count, std::chrono::milliseconds Deadline)
{
    const bool Enough = WaitFor(
        [&] {
            std::lock_guard<std::mutex> Lock(m_HeldMutex);
            return m_Held.size() >= Count;
        },
        Deadline);
    std::lock_guard<std::mutex> Lock(m_HeldMutex);
    // The list is copied, not emptied: after Held(1), the next responder needs Held(2).
    return Enough ? m_Held : std::vector<TQmfRef<CTriRspTx>>();
}

} // namespace QmTest
