// The simulator in the test's process (SimFixture.h), and native system status clients
// connected to it that record every event they are sent.
#pragma once

#include "Interface/CSsiClient.h"
#include "support/CfgTestSupport.h"
#include "support/tools/SimFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace SsiSim {

// One event as a client received it.
struct Event
{
    enum Kind
    {
        File,
        Module,
        Alarms,
    } What = File;
    std::string Name;           // File
    uint32_t Action = 0;        // File: SsiSysFileAction
    uint32_t Version = 0;       // File: data version
    uint32_t Key = 0;           // Module
    uint32_t State = 0;         // Module
    std::vector<SsiAlarm> List; // Alarms
};

class CRecordingClient : public QmTest::TLoginNoted<CSsiClient>
{
public:
    CRecordingClient() : TLoginNoted(TQmfRef<CQmfLogSink>(), TQmfRef<CQmfLogSink>()) {}

    void Notify_FileEvent(const char* FileNameP, SsiSysFileAction Action,
                          uint32_t DataVersion) override;
    void Notify_ModuleEvent(uint32_t Key, SsiModuleState State) override;
    void Notify_NewAlarmEvent(TQmfRef<CSsiAlarmSummary> SummaryP) override;
    void Notify_Challenge(TQmfRef<CTriOda>, CSsiRspTx_Challenge*) override {}

    std::vector<Event> Events() const;
    void ClearEvents();
    // Waits until Count events of the kind have arrived (true), or a deadline passes.
    bool WaitEvents(Event::Kind What, size_t Count) const;
    // The events of one kind.
    std::vector<Event> Of(Event::Kind What) const;

private:
    void Add(Event E);

    mutable std::mutex m_Lock;
    std::vector<Event> m_Events;
};

// Answers of the asynchronous requests, which have no synchronous form.
uint32_t Backup(CSsiClient& Client, const char* PathP, uint32_t Mask);
uint32_t Restore(CSsiClient& Client, const char* PathP, uint32_t Mask);
// Encrypt, Decrypt or Challenge (Kind 'e', 'd' or 'c'): the result and the data answered.
uint32_t Crypt(CSsiClient& Client, char Kind, uint8_t KeyNum, const std::vector<uint8_t>& Data,
               std::vector<uint8_t>* OutP);
// SysFile_Put of raw image bytes.
uint32_t PutImage(CSsiClient& Client, const std::vector<uint8_t>& Image, bool Unlock);

// The string value Name of the file's root, or "(none)".
std::string RootString(CQmfCfgFile& File, const char* NameP);

// Each test gets the simulator of SimFixture.h and system status clients of it.
using SsiSimTest = QmTest::TSimTest<CRecordingClient>;

} // namespace SsiSim
