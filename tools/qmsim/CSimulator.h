// CSimulator: the simulated servers of every module port, on one address, over TCP and TLS,
// for every interface service, through the server kit.
#pragma once

#include "Qmf/CQmfLogSink.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriHandler.h"
#include "ZerER/CTriService.h"
#include "qmsim/CSimAccounts.h"
#include "qmsim/CSimLines.h"
#include "qmsim/CSimProtocol.h"
#include "qmsim/CSimTraffic.h"
#include "serverkit/CKitFaults.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CQmfCfgNode;

class CSimulator
{
public:
    // Print takes each summary line (without a line end); it is called on the transport thread
    // and must not block it. The log takes the transport's lines of every port and session.
    using PrintFn = std::function<void(const std::string& Line)>;

    // DataDir (which must exist) holds what the services keep. Every port applies FaultsP's
    // faults (null: none).
    CSimulator(CSimAccounts Accounts, PrintFn Print, TQmfRef<CQmfLogSink> LogP, std::string DataDir,
               std::shared_ptr<CKitFaults> FaultsP = nullptr);
    ~CSimulator();
    CSimulator(const CSimulator&) = delete;
    CSimulator& operator=(const CSimulator&) = delete;

    // Serves the TCP and the TLS port of every module of the port table on Address, each with
    // every service. Needs a running transport task whose TLS context has the server's
    // certificate (Tri_Ssl). 0, or the code of the first port that could not be served (its
    // number in *FailedPortP), with nothing left served. The services' states are made first
    // (std::runtime_error when one cannot be).
    uint32_t Serve(const std::string& Address, uint16_t* FailedPortP = nullptr);
    // Ends every port and session.
    void Stop();
    // For the ports served from now on (CTriPortService::TxQueueLimit).
    void TxQueueLimit(uint32_t Bytes) { m_TxQueueLimit = Bytes; }

    // Connections that logged in, refused logins, sessions that have not ended.
    uint32_t Logins() const;
    uint32_t Refusals() const;
    uint32_t LiveSessions() const;
    size_t PortCount() const { return m_Ports.size(); }
    const std::string& Address() const { return m_Address; }
    CKitFaults& Faults() const { return *m_FaultsP; }
    // Fails every connection now as if the network had cut it; the sessions are held for their
    // clients to resume them. Any thread but the transport's.
    void CutConnections();

    // For the services and the protocols (transport thread).
    bool CheckAccount(const char* UserP, const char* PasswordP) const;
    CSimAccounts& Accounts() { return m_Accounts; }
    const std::string& DataDir() const { return m_DataDir; }
    // The state of Service in this simulator, or null for a service without state.
    CSimServiceState* StateOf(const CSimService& Service) const;
    // A command of the control socket (CSimControl), for the interface its node names, run on
    // the transport thread: its answer, or std::runtime_error with the reason. Any thread but
    // the transport's, while the simulator serves.
    std::string Control(CQmfCfgNode& Command);
    void Print(const std::string& Line);
    TQmfRef<CQmfPool> PoolP() const { return m_PoolP; }
    // What the messaging service does with messages, for the services that keep figures of
    // it; their states listen from their construction.
    CSimTraffic& Traffic() { return m_Traffic; }
    // The lines the simulator prints and logs, for the services that show them; their states
    // listen from their construction.
    CSimLines& Lines() { return *m_LinesP; }
    // Sessions of Service that have not ended, and the requests its sessions sent so far, over
    // every port (transport thread).
    uint32_t LiveSessionsOf(const CSimService& Service) const;
    uint64_t RequestsOf(const CSimService& Service) const;
    // What every port served of Service (transport thread).
    KitFigures FiguresOf(const CSimService& Service) const;

private:
    // Sums Count over every protocol of every port (of ServiceP's alone when given).
    template <typename CountFn>
    auto Total(CountFn Count, const CSimService* ServiceP = nullptr) const;

    CSimAccounts m_Accounts;
    std::string m_DataDir;
    PrintFn m_Print;
    std::mutex m_PrintLock;
    std::shared_ptr<CSimLines> m_LinesP;
    // The caller's log, through a tee to m_LinesP.
    TQmfRef<CQmfLogSink> m_LogP;
    TQmfRef<CQmfPool> m_PoolP;
    std::shared_ptr<CKitFaults> m_FaultsP;
    // Sessions are numbered across every port and interface.
    std::shared_ptr<std::atomic<uint32_t>> m_SessionIDsP;
    std::string m_Address;
    uint32_t m_TxQueueLimit = CTriHandler::DefaultTxQueueLimit;
    // Before the states, whose listeners it holds.
    CSimTraffic m_Traffic;
    std::map<const CSimService*, std::unique_ptr<CSimServiceState>> m_States;
    // After the states: the protocols use them until they are gone.
    std::vector<std::unique_ptr<CSimProtocol>> m_Protocols;
    std::vector<TQmfRef<CTriService>> m_Ports;
};

// A code as "<Name> (0x<hex>)", or the hex alone for a code the library does not name.
std::string SimCodeText(uint32_t Code);
