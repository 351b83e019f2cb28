// The simulator in the test's process on a loopback address of its own, with the accounts "ops"
// (group 12), "agent" (group 2) and "pw" (group 12) and a data directory of the test's, and
// native clients of an interface logged in to it. An interface's tests give the client class:
// one made without arguments with Outcome() (see TLoginNoted) and the native client's Connect.
#pragma once

#include "Qmf/QmfAce.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriClient.h"
#include "ZerER/TriConnectUri.h"
#include "qmsim/CSimHost.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace QmTest {

// A native client that notes how its login ended: Outcome() is 1 once connected, the refusal
// code once refused, 0 before either.
template <typename ClientT> class TLoginNoted : public ClientT
{
public:
    using ClientT::ClientT;

    void Notify_Connect() override { Note(1); }
    void Notify_ConnectFail(uint32_t Code) override { Note(Code); }
    void Notify_Disconnect(uint32_t) override {}
    void Notify_DisconnectFail(uint32_t) override {}

    uint32_t Outcome() const
    {
        std::lock_guard<std::mutex> Guard(m_OutcomeLock);
        return m_Outcome;
    }

private:
    void Note(uint32_t Outcome)
    {
        std::lock_guard<std::mutex> Guard(m_OutcomeLock);
        m_Outcome = Outcome;
    }

    mutable std::mutex m_OutcomeLock;
    uint32_t m_Outcome = 0;
};

// The framework and the simulator; their lines are kept.
class SimTestBase : public testing::Test
{
protected:
    static constexpr const char* OpsPw = "ops-Secret-1";
    static constexpr const char* AgentPw = "agent-Pw-22";
    static constexpr const char* PwPw = "first-Pw-333";
    // The port logins go to: System over TCP (every port serves every interface).
    static constexpr uint16_t LoginPort = 50204;

    void SetUp() override;
    void TearDown() override;

    // Starts the simulator again on the same data directory.
    void Restart();
    std::string DataDir() const { return m_Dir.File("data"); }
    std::vector<std::string> Lines() const;

    TempDir m_Dir;
    std::unique_ptr<CSimHost> m_HostP;

private:
    void StartHost();

    mutable std::mutex m_Lock;
    std::vector<std::string> m_Lines;
};

// ClientT is the interface's client; a test may log in clients of other interfaces too
// (Connect<OtherT>), each made without arguments with Outcome() as ClientT is.
template <typename ClientT> class TSimTest : public SimTestBase
{
protected:
    void TearDown() override
    {
        for (const auto& ClientP : m_Clients)
            if (ClientP->State() != TriClientState_Disconnected) ClientP->Disconnect();
        for (const auto& ClientP : m_Clients)
            WaitFor([&] { return ClientP->State() == TriClientState_Disconnected; });
        m_Clients.clear();
        SimTestBase::TearDown();
    }

    // A client logged in as User; null (with a test failure) when the login fails.
    template <typename C = ClientT>
    TQmfRef<C> Connect(const char* UserP = "ops", const char* PasswordP = OpsPw)
    {
        TQmfRef<C> ClientP;
        const uint32_t Outcome = TryLogin(UserP, PasswordP, &ClientP);
        EXPECT_EQ(Outcome, 1u) << "login of " << UserP;
        return Outcome == 1 ? ClientP : TQmfRef<C>();
    }
    // The login's outcome: 1 when logged in, else the refusal code; the client in *ClientPP
    // when given.
    template <typename C = ClientT>
    uint32_t TryLogin(const char* UserP, const char* PasswordP, TQmfRef<C>* ClientPP = nullptr)
    {
        TQmfRef<C> ClientP(new C);
        m_Clients.push_back(TQmfRef<CTriClient>(ClientP.Get()));
        if (ClientPP) *ClientPP = ClientP;
        const TriConnectUri Uri(m_HostP->Address().c_str(), LoginPort, TriTransport_Tcp);
        if (ClientP->Connect(&Uri, UserP, PasswordP) != 0) return 0xFFFFFFFF;
        if (!WaitFor([&] { return ClientP->Outcome() != 0; }, std::chrono::seconds(30))) return 0;
        return ClientP->Outcome();
    }

private:
    std::vector<TQmfRef<CTriClient>> m_Clients;
};

} // namespace QmTest
