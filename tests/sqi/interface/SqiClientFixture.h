// A queue statistics client connected to a scripted server (see ScriptedClientTest.h).
#pragma once

#include "Interface/CSqiClient.h"
#include "support/ScriptedClientTest.h"

namespace SqiTest {

using CSqiTestClient = QmTest::TNotingClient<CSqiClient>;
class SqiClientTest : public QmTest::TScriptedClientTest<CSqiTestClient>
{
protected:
    explicit SqiClientTest(uint32_t MaxPend = 10, uint32_t MemAlloc = 0)
        : TScriptedClientTest(CSqiPdu_RspGeneral::ID, MaxPend, MemAlloc)
    {
    }
};

} // namespace SqiTest
