// What the qmcli commands that connect share: the interfaces a client can speak, the trust
// settings taken from the environment and the command line, and a client whose connection
// events are queued for the command to wait on.
#pragma once

#include "Tavrin/QuillmorClient.h"
#include "ZerER/TriConfig.h"
#include "facade/BareClient.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct QmcliGlobalOptions;

struct QmcliInterface
{
    const char* NameP;
    const TriConfig* ConfigP;
};

// ssi (the default), sqi, sdi, dpi, cmi, bdi.
const std::vector<QmcliInterface>& QmcliInterfaces();

// The environment's TLS settings, then --ca-file and --no-verify, applied to the library.
// Throws CCliError for a CA file that cannot be read.
void ApplyTrustOptions(const QmcliGlobalOptions& Options);

// "BadAccount (0x41100203)", or the hex alone for a code the library does not name.
std::string QmcliCodeText(int64_t Code);

// One connection event as the client raised it.
struct QmcliEvent
{
    std::string Name; // "ConnectEvent", "ConnectFailEvent", ...
    bool HasCode = false;
    int64_t Code = 0;

    // "ConnectFailEvent: BadAccount (0x41100203)".
    std::string Text() const;
    nlohmann::json Json() const;
};

// A connect-only client whose six connection events are queued as they arrive (on the
// transport thread) for the command to take in order.
class CEventedClient
{
public:
    // Raises what the client's constructor raises.
    CEventedClient(const TriConfig* ConfigP, const std::string& Host, const std::string& User,
                   const char* PasswordP, Tavrin::QuillmorDotNet::ModuleType Module,
                   Tavrin::QuillmorDotNet::TransportType Transport);
    ~CEventedClient();

    Tavrin::QuillmorDotNet::BareClient& Client() { return *m_ClientP; }
    Tavrin::QuillmorDotNet::ModuleType Module() const { return m_Module; }
    // The next event, waiting until Deadline; none when nothing came.
    std::optional<QmcliEvent> Next(std::chrono::milliseconds Deadline);
    // Events taken so far, in order.
    const std::vector<QmcliEvent>& Taken() const { return m_Taken; }

private:
    struct Queue
    {
        std::mutex Lock;
        std::condition_variable Cv;
        std::deque<QmcliEvent> Events;
    };

    std::shared_ptr<Queue> m_QueueP = std::make_shared<Queue>();
    std::unique_ptr<Tavrin::QuillmorDotNet::BareClient> m_ClientP;
    Tavrin::QuillmorDotNet::ModuleType m_Module;
    std::vector<QmcliEvent> m_Taken;
};

// The longest a first connection takes under Config before its outcome is reported, with room
// to spare.
std::chrono::milliseconds QmcliConnectDeadline(const TriConfig& Config);
