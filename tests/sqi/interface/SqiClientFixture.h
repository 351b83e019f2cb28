// A queue statistics client connected to a scripted server (see NativeClientFixture.h).
#pragma once

#include "Interface/CSqiClient.h"
#include "support/NativeClientFixture.h"

namespace SqiTest {

using CSqiTestClient = QmTest::TNotingClient<CSqiClient>;
using SqiClientTest = QmTest::TNativeClientTest<CSqiTestClient>;

} // namespace SqiTest
