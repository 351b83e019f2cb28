// The simulator in the test's process with native billing data clients, and a messaging client
// that sends the messages whose records the tests read.
#pragma once

#include "Interface/CBdiClient.h"
#include "Interface/CCmiClient.h"
#include "support/tools/SimFixture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace BdiSim {

class CBdiTestClient : public QmTest::TLoginNoted<CBdiClient>
{
public:
    CBdiTestClient() : TLoginNoted(TQmfRef<CQmfLogSink>(), TQmfRef<CQmfLogSink>()) {}
};

class CCmiTestClient : public QmTest::TLoginNoted<CCmiClient>
{
public:
    CCmiTestClient() : TLoginNoted(TQmfRef<CQmfLogSink>(), TQmfRef<CQmfLogSink>()) {}
};

// One record as "3 ActForwardMessageQueued 1003.1 queued": its number, activity, message and
// event texts.
std::string RecordText(const BdiRecord& R);

class BdiSimTest : public QmTest::TSimTest<CBdiTestClient>
{
protected:
    // Sends a message of five bytes to PAddr: its key ("1003.1") or its refusal's code as text.
    std::string Send(uint32_t PAddr);
    // Sends Count messages to an address that is no device: one record each.
    void SendRefused(int Count);

    // GetNext(Max): "overflow 2 left 3", and each record's text appended to *RecordsP; the
    // code as text when it fails.
    static std::string Fetch(CBdiClient& Client, uint32_t Max, std::vector<std::string>* RecordsP);
    // Fetches batches of Max until Count records came: whether they did.
    static bool Collect(CBdiClient& Client, size_t Count, uint32_t Max,
                        std::vector<std::string>* RecordsP);

private:
    TQmfRef<CCmiTestClient> m_CmiP;
};

} // namespace BdiSim
