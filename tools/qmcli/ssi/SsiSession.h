// What the qmcli ssi commands and the demo share: a system status client whose connection and
// system status events go to one queue, its connection and disconnection, the names of the
// system status values, and the parsing of alarm keys, levels and module sets.
#pragma once

#include "Tavrin/ModuleType.h"
#include "Tavrin/SsiClient.h"
#include "Tavrin/TransportType.h"
#include "qmcli/ClientSession.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

class CCliContext;

// The low 32 bits of Value as eight upper-case hexadecimal digits: "0x8000001A".
std::string SsiHex8(int64_t Value);
// "0x80000001 Gateway/3 Critical x2 (created 100, changed 200)".
std::string SsiAlarmText(const Tavrin::QuillmorDotNet::SsiAlarmData& Alarm);
// The key's members of the alarm's JSON object (code, codeHex, module, moduleName, location),
// and the alarm's with its level, count and times besides.
nlohmann::json SsiKeyJson(const Tavrin::QuillmorDotNet::AlarmKey& Key);
nlohmann::json SsiAlarmJson(const Tavrin::QuillmorDotNet::SsiAlarmData& Alarm);

// A level by name (case ignored) or number 0 to 5; empty otherwise.
std::optional<Tavrin::QuillmorDotNet::SsiAlarmLevel> SsiParseLevel(const std::string& Text);
// A module set: "all", "none", a number (0x… for hexadecimal) or module names separated by
// commas; empty for anything else.
std::optional<Tavrin::QuillmorDotNet::ModuleMask> SsiParseModules(const std::string& Text);
// An alarm key from its 12-digit text key, or from code, module (name or number) and location;
// empty when they do not read.
std::optional<Tavrin::QuillmorDotNet::AlarmKey> SsiParseKey(const std::vector<std::string>& Parts);

// A system status client and the queue of its events. Every event of the client (the six
// connection events and the five system status events) is queued as a QmcliEvent.
class CSsiSession
{
public:
    // Raises what the client's constructor raises.
    CSsiSession(const std::string& Host, const std::string& User, const char* PasswordP,
                Tavrin::QuillmorDotNet::ModuleType Module,
                Tavrin::QuillmorDotNet::TransportType Transport);
    ~CSsiSession();
    CSsiSession(const CSsiSession&) = delete;
    CSsiSession& operator=(const CSsiSession&) = delete;

    Tavrin::QuillmorDotNet::SsiClient& Client() { return *m_SsiP; }
    CEventedClient& Events() { return *m_EventsP; }

    // Connects and waits for the outcome; CCliError when the connection fails or no outcome
    // comes.
    void Connect();
    // Disconnects and waits for the outcome, up to a deadline; false when it did not come.
    bool Disconnect();
    // The next event named Name, the others taken on the way (and kept in Taken()); empty when
    // the deadline passes first.
    std::optional<QmcliEvent> WaitFor(const std::string& Name, std::chrono::milliseconds Deadline);

private:
    Tavrin::QuillmorDotNet::SsiClient* m_SsiP;
    std::unique_ptr<CEventedClient> m_EventsP;
};

// A GeneralException of the library as a command failure: "<What>: <code text>", with the code
// in the JSON error.
[[noreturn]] void SsiThrowRefusal(const std::string& What, int64_t Code);
