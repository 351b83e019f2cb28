// CSoakServerProbe: the simulator's own figures, read as any client reads them, through its
// status display: the sessions of every interface that have not ended (page "sessions") and
// the bytes in use of its pool (page "pool"), kept up to date by the page updates.
#pragma once

#include "Interface/CSdiClient.h"
#include "ZerER/TriConnectUri.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

class CSoakServerProbe : public CSdiClient
{
public:
    explicit CSoakServerProbe(TQmfRef<CQmfPool> PoolP);

    // Connects and subscribes to both pages; false when either fails.
    bool Start(const TriConnectUri& Uri, const std::string& User, const std::string& Password);

    struct Figures
    {
        // Sessions of every interface, this probe's own included.
        int64_t Sessions = 0;
        double PoolUsed = 0;
    };
    // Once both pages have told their fields.
    std::optional<Figures> Now() const;

    void Notify_Connect() override {}
    void Notify_ConnectFail(uint32_t) override {}
    void Notify_Disconnect(uint32_t) override {}
    void Notify_DisconnectFail(uint32_t) override {}
    void Notify_Update(TQmfRef<CSdiLogMsgList>) override {}
    void Notify_Update(TQmfRef<CSdiUpdateList> ListP) override;
    void Notify_PageClose(uint32_t) override {}
    void Notify_FileClose(uint32_t) override {}

private:
    mutable std::mutex m_Lock;
    uint32_t m_SessionsPage = 0;
    uint32_t m_PoolPage = 0;
    // The last value of every field of the sessions page, and the pool's bytes in use.
    std::map<uint32_t, double> m_Sessions;
    std::optional<double> m_PoolUsed;
};
