// CSoakSlowReaders: hostile clients on plain sockets. Each logs in to the system status
// interface and sends compatibility number requests as fast as it can without ever reading an
// answer, so that the server's queue for it grows until the server ends the connection (its
// transmit queue limit); then it logs in again, until the soak stops.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class CSoakSlowReaders
{
public:
    // Count readers against the system status port of Host.
    CSoakSlowReaders(uint32_t Count, std::string Host, uint16_t Port, std::string User,
                     std::string Password);
    // Stops and joins them.
    ~CSoakSlowReaders();
    CSoakSlowReaders(const CSoakSlowReaders&) = delete;
    CSoakSlowReaders& operator=(const CSoakSlowReaders&) = delete;

    void Stop();
    // Connections the server ended while they flooded it, logins it refused or did not answer.
    uint64_t Ended() const { return m_Ended.load(); }
    uint64_t Refused() const { return m_Refused.load(); }
    uint64_t Requests() const { return m_Requests.load(); }

private:
    void Run();
    // One connection: login and flood until the server ends it or the soak stops.
    void Flood();
    // The connected socket after a login, or -1.
    int Login();

    std::string m_Host;
    uint16_t m_Port;
    std::string m_User;
    std::string m_Password;
    std::atomic<bool> m_Stopping{false};
    std::atomic<uint64_t> m_Ended{0};
    std::atomic<uint64_t> m_Refused{0};
    std::atomic<uint64_t> m_Requests{0};
    std::vector<std::thread> m_Threads;
};
