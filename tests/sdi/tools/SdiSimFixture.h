// The simulator in the test's process (SimFixture.h), native status display clients connected
// to it that record every field value and log message they are sent, and a messaging client
// to make traffic.
#pragma once

#include "Interface/CSdiClient.h"
#include "support/tools/SimFixture.h"
#include "support/tools/SimMessenger.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace SdiSim {

class CRecordingClient : public QmTest::TLoginNoted<CSdiClient>
{
public:
    CRecordingClient() : TLoginNoted(TQmfRef<CQmfLogSink>(), TQmfRef<CQmfLogSink>()) {}

    void Notify_Update(TQmfRef<CSdiLogMsgList> ListP) override;
    void Notify_Update(TQmfRef<CSdiUpdateList> ListP) override;
    void Notify_PageClose(uint32_t) override {}
    void Notify_FileClose(uint32_t) override {}

    // The latest value of a field as text ("7", "2.5", "qmsim"), empty before any.
    std::string Field(uint32_t PageNum, uint32_t FieldNum) const;
    // The number of field updates of a page received so far.
    size_t UpdatesOf(uint32_t PageNum) const;
    // The texts of the log messages of a file, in order.
    std::vector<std::string> Messages(uint32_t FileNum) const;
    // Waits until a field reads Value (true), or a deadline passes.
    bool WaitField(uint32_t PageNum, uint32_t FieldNum, const std::string& Value) const;

private:
    mutable std::mutex m_Lock;
    std::map<std::pair<uint32_t, uint32_t>, std::string> m_Fields;
    std::map<uint32_t, size_t> m_Updates;
    std::map<uint32_t, std::vector<std::string>> m_Messages;
};

class SdiSimTest : public QmTest::TSimTest<CRecordingClient>
{
protected:
    std::unique_ptr<QmTest::CSimMessenger> Messenger()
    {
        return std::make_unique<QmTest::CSimMessenger>(m_HostP->Address(), LoginPort, "ops", OpsPw);
    }
};

} // namespace SdiSim
