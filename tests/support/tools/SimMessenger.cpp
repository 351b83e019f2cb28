// The messaging client of the service tests.
#include "support/tools/SimMessenger.h"

#include "support/PduTestData.h"
#include "support/WaitFor.h"

namespace QmTest {

// Logs in a native messaging client on construction and waits up to 30 seconds for the outcome, so
// a refused or late login shows as Connected() being false. Send then submits through that client,
// and the destructor disconnects it if needed and waits for the state to follow.
CSimMessenger::CSimMessenger(const std::string& Address, uint16_t Port, const char* UserP,
                             const char* PasswordP)
    : m_ClientP(new TLoginNoted<CCmiClient>(TQmfRef<CQmfLogSink>(), TQmfRef<CQmfLogSink>()))
{
    const TriConnectUri Uri(Address.c_str(), Port, TriTransport_Tcp);
    if (m_ClientP->Connect(&Uri, UserP, PasswordP) == 0)
        WaitFor([&] { return m_ClientP->Outcome() != 0; }, std::chrono::seconds(30));
}

CSimMessenger::~CSimMessenger()
{
    if (m_ClientP->State() == TriClientState_Disconnected) return;
    m_ClientP->Disconnect();
    WaitFor([&] { return m_ClientP->State() == TriClientState_Disconnected; });
}

uint32_t CSimMessenger::Send(uint32_t PAddr, const std::string& Payload)
{
    CmiMsgInfo Info{0, 77, 3, 1, 0, 0, 0};
    CmiMessageKey Key{};
    const uint32_t Result =
        m_ClientP->QPMsg(CmiMsgHead::Make(PAddr, &Info), Segment(Payload), &Key);
    // Zero stands for a refusal, so callers test one value and not a result beside a key.
    return Result == 0 ? Key.Msn : 0;
}

} // namespace QmTest
