// A provisioning client connected to a scripted server on loopback (ScriptedClientTest.h).
#pragma once

#include "Interface/CDpiClient.h"
#include "support/ScriptedClientTest.h"

namespace DpiTest {

using CNotingClient = QmTest::TNotingClient<CDpiClient>;

class DpiClientTest : public QmTest::TScriptedClientTest<CNotingClient>
{
protected:
    // MaxPend is what the server announces.
    explicit DpiClientTest(uint32_t MaxPend = 10) : TScriptedClientTest(0x4000, MaxPend) {}
};

} // namespace DpiTest
