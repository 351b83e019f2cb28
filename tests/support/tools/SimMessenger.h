// A native messaging client logged in to the in-process simulator, for the tests of the services
// that count its traffic (status pages, queue statistics): it sends messages and leaves the
// reports to the simulator's schedule.
#pragma once

#include "Interface/CCmiClient.h"
#include "Qmf/TQmfRef.h"
#include "support/tools/SimFixture.h"

#include <cstdint>
#include <string>

namespace QmTest {

class CSimMessenger
{
public:
    // Logs in as User to the simulator at Address and Port.
    CSimMessenger(const std::string& Address, uint16_t Port, const char* UserP,
                  const char* PasswordP);
    ~CSimMessenger();
    CSimMessenger(const CSimMessenger&) = delete;
    CSimMessenger& operator=(const CSimMessenger&) = delete;

    bool Connected() const { return m_ClientP->Outcome() == 1; }
    // Sends Payload to device PAddr: the message's MSN, or 0 when it was refused.
    uint32_t Send(uint32_t PAddr, const std::string& Payload);

private:
    TQmfRef<TLoginNoted<CCmiClient>> m_ClientP;
};

} // namespace QmTest
