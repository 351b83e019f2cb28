// The simulator in the test's process (SimFixture.h) with native queue statistics clients, and
// the hour key messages sent now count in.
#pragma once

#include "Interface/CSqiClient.h"
#include "Interface/SqiHourKey.h"
#include "support/tools/SimFixture.h"

#include <chrono>
#include <cstdint>

namespace SqiSim {

class CSqiSimClient : public QmTest::TLoginNoted<CSqiClient>
{
public:
    CSqiSimClient() : TLoginNoted(TQmfRef<CQmfLogSink>(), TQmfRef<CQmfLogSink>()) {}
};

class SqiSimTest : public QmTest::TSimTest<CSqiSimClient>
{
protected:
    // A subzone's page of the sum of the hour Key, as a client on the newest file sees it; all
    // zero when it cannot be read.
    QmfStatData_Subzone Sum(uint32_t Key, uint32_t Zone)
    {
        if (!m_ReaderP) m_ReaderP = Connect();
        TQmfRef<CSqiPageSet> SetP;
        if (!m_ReaderP || m_ReaderP->GetPageSum(SqiKeyWeek(Key), SqiKeyHour(Key), 1, &SetP) != 0 ||
            SetP->PageCount() <= Zone)
            return QmfStatData_Subzone{};
        return SetP->PageRecord(Zone);
    }
    // Starts again on the same data directory, with a new reader.
    void Restart()
    {
        m_ReaderP = TQmfRef<CSqiSimClient>();
        TSimTest::Restart();
    }

private:
    TQmfRef<CSqiSimClient> m_ReaderP;
};

// The hour key of now.
inline uint32_t KeyNow()
{
    return uint32_t(std::chrono::duration_cast<std::chrono::hours>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count());
}

} // namespace SqiSim
