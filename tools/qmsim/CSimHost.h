// CSimHost: a running simulator with everything around it: its data directory, log file,
// accounts, TLS certificate, address and control socket. qmsim runs one; qmcli demo runs one in its
// own process.
#pragma once

#include "ZerER/CTriHandler.h"
#include "qmsim/CSimAccounts.h"
#include "qmsim/CSimControl.h"
#include "qmsim/CSimLog.h"
#include "qmsim/CSimulator.h"
#include "qmsim/SimCertificates.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SimHostSettings
{
    // An address of this machine, or "auto": a free loopback address of 127.0.0.0/8 at random.
    std::string Address = "127.0.0.1";
    // Created (owner only) when missing.
    std::string DataDir;
    // The account file; empty: Accounts as given, or when there are none DataDir/accounts.cfg
    // (made on first start with one account and a random password, readable by the owner only).
    std::string AccountsFile;
    CSimAccounts Accounts;
    // A certificate and key to present; empty: the simulator's own (SimOwnCertificate).
    std::string CertFile;
    std::string KeyFile;
    // The fault file (SimFaults.h); empty: no faults.
    std::string FaultsFile;
    // Where the faults' chances and random cuts start; empty: a seed at random, which is told.
    std::optional<uint64_t> FaultSeed;
    // Bytes that may wait to be written to a client before its connection ends (0: no limit).
    uint32_t TxQueueLimit = CTriHandler::DefaultTxQueueLimit;
    // Takes every line the simulator prints, from any thread.
    CSimulator::PrintFn Print;
};

class CSimHost
{
public:
    static constexpr const char* AccountsFileNameP = "accounts.cfg";
    static constexpr const char* FirstUserP = "operator";
    // The node name of the control socket's commands for the host rather than an interface.
    static constexpr const char* ControlNodeP = "sim";
    static constexpr const char* StatsLineP = "qmsim: stats ";

    // The transport task must run (and ACE be started); it gets the certificate (Tri_Ssl).
    // LogP (which must outlive the host) is the log in the data directory when the caller has
    // opened it already; null: the host opens it. Throws std::runtime_error with a message for
    // the user.
    explicit CSimHost(SimHostSettings Settings, CSimLog* LogP = nullptr);
    ~CSimHost();
    CSimHost(const CSimHost&) = delete;
    CSimHost& operator=(const CSimHost&) = delete;

    CSimulator& Simulator() { return *m_SimP; }
    const std::string& Address() const { return m_SimP->Address(); }
    const SimTlsFiles& Tls() const { return m_Tls; }
    const std::string& LogPath() const { return m_LogP->Path(); }
    // The control socket's path, empty when it could not be made (the reason was told).
    std::string ControlPath() const { return m_ControlP ? m_ControlP->Path() : std::string(); }
    size_t AccountCount() const { return m_AccountCount; }
    // Closes the control socket, ends the ports and sessions (their summary lines are printed),
    // tells how many faults of each kind were applied and writes the log out.
    void Stop();
    // Reads the fault file again and tells how many faults are active; a file that cannot be
    // read leaves the faults as they were, and is told why.
    void ReloadFaults();
    // Prints the statistics line, StatsLineP and SimStatsJson, and logs it (in pieces).
    void TellStats();
    // A command of the control socket: the host's own (node sim: command "stats") or the
    // interface's its node names (CSimulator::Control).
    std::string Control(CQmfCfgNode& Command);

private:
    // The accounts of the settings with the passwords changed since.
    CSimAccounts LoadAccounts(SimHostSettings& Settings);
    CSimAccounts ReadAccounts(SimHostSettings& Settings);
    void Serve(const std::string& Address);
    // The control socket at Path; without one when it cannot be made, which is told.
    void OpenControl(const std::string& Path);
    // A note (what was made, the faults), into the log and to the printer.
    void Tell(const std::string& Note);
    // Replaces the faults with the fault file's (std::runtime_error when it cannot be read).
    void ReadFaults();
    // "faults applied: answer N, drop N, ..." once, when there is a fault file.
    void TellFaultsApplied();

    CSimulator::PrintFn m_Print;
    std::string m_FaultsFile;
    std::shared_ptr<CKitFaults> m_FaultsP = std::make_shared<CKitFaults>();
    std::unique_ptr<CSimLog> m_OwnLogP;
    CSimLog* m_LogP = nullptr;
    std::unique_ptr<CSimulator> m_SimP;
    // After the simulator: its commands reach the simulator until it is gone.
    std::unique_ptr<CSimControl> m_ControlP;
    SimTlsFiles m_Tls;
    size_t m_AccountCount = 0;
    bool m_ToldFaults = false;
};

// A random loopback address of 127.1.0.1 to 127.254.255.254.
std::string SimRandomLoopback();
// A password of letters and digits from OpenSSL's generator, as long as a login carries.
// Throws std::runtime_error when the generator fails.
std::string SimRandomPassword();
