// The simulator in the test's process (SimFixture.h) with native queue statistics clients, and
// the hour key messages sent now count in.
#pragma once

#include "Interface/CSqiClient.h"
#include "support/tools/SimFixture.h"

#include <chrono>
#include <cstdint>

namespace SqiSim {

class CSqiSimClient : public QmTest::TLoginNoted<CSqiClient>
{
public:
    CSqiSimClient() : TLoginNoted(TQmfRef<CQmfLogSink>(), TQmfRef<CQmfLogSink>()) {}
};

using SqiSimTest = QmTest::TSimTest<CSqiSimClient>;

// The hour key of now.
inline uint32_t KeyNow()
{
    return uint32_t(std::chrono::duration_cast<std::chrono::hours>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count());
}

} // namespace SqiSim
