// The simulator in the test's process, and native system status clients connected to it that
// record every event they are sent.
#pragma once

#include "Interface/CSsiClient.h"
#include "Qmf/QmfAce.h"
#include "qmsim/CSimHost.h"
#include "support/CfgTestSupport.h"
#include "support/TempDir.h"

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

class CRecordingClient : public CSsiClient
{
public:
    CRecordingClient() : CSsiClient(TQmfRef<CQmfLogSink>(), TQmfRef<CQmfLogSink>()) {}

    void Notify_Connect() override { Note(1); }
    void Notify_ConnectFail(uint32_t Code) override { Note(Code); }
    void Notify_Disconnect(uint32_t) override {}
    void Notify_DisconnectFail(uint32_t) override {}
    void Notify_FileEvent(const char* FileNameP, SsiSysFileAction Action,
                          uint32_t DataVersion) override;
    void Notify_ModuleEvent(uint32_t Key, SsiModuleState State) override;
    void Notify_NewAlarmEvent(TQmfRef<CSsiAlarmSummary> SummaryP) override;
    void Notify_Challenge(TQmfRef<CTriOda>, CSsiRspTx_Challenge*) override {}

    // 1 once connected, the failure code once refused, 0 before either.
    uint32_t Outcome() const;
    std::vector<Event> Events() const;
    void ClearEvents();
    // Waits until Count events of the kind have arrived (true), or a deadline passes.
    bool WaitEvents(Event::Kind What, size_t Count) const;
    // The events of one kind.
    std::vector<Event> Of(Event::Kind What) const;

private:
    void Note(uint32_t Outcome);
    void Add(Event E);

    mutable std::mutex m_Lock;
    uint32_t m_Outcome = 0;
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

// Each test gets the framework, a simulator on a loopback address of its own with the accounts
// "ops" (group 12), "agent" (group 2) and "pw" (group 12), and its data directory.
class SsiSimTest : public testing::Test
{
protected:
    static constexpr const char* OpsPw = "ops-Secret-1";
    static constexpr const char* AgentPw = "agent-Pw-22";
    static constexpr const char* PwPw = "first-Pw-333";

    void SetUp() override;
    void TearDown() override;

    // A client logged in as User; null (with a test failure) when the login fails.
    TQmfRef<CRecordingClient> Connect(const char* UserP = "ops", const char* PasswordP = OpsPw);
    // The login's outcome: 1 when logged in, else the refusal code.
    uint32_t TryLogin(const char* UserP, const char* PasswordP);
    // Starts the simulator again on the same data directory.
    void Restart();
    std::string DataDir() const { return m_Dir.File("data"); }
    std::vector<std::string> Lines() const;

    TempDir m_Dir;
    std::unique_ptr<CSimHost> m_HostP;

private:
    void StartHost();

    std::vector<TQmfRef<CRecordingClient>> m_Clients;
    mutable std::mutex m_Lock;
    std::vector<std::string> m_Lines;
};

} // namespace SsiSim
