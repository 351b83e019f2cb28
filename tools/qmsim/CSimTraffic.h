// CSimTraffic: what the simulated messaging infrastructure does with the messages it is given,
// told to the services that keep figures of it (queue statistics, billing records, status
// pages). One per simulator; used on the transport thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What happened to a message.
enum class SimTrafficStep : uint8_t
{
    // Taken and queued for its address: Code 0, QueueLength the messages it holds now.
    Accepted,
    // Refused when submitted: Code the refusal, Msn 0.
    Refused,
    // A report or answer about it made due for its session (changes about its device are not
    // told): Kind its kind ("delivered", "failed", "read", "mcr", "longrsp", "grouprsp", ...),
    // Code the delivery result for a delivery report.
    Reported,
};

// What a message was sent to.
enum class SimTrafficTarget : uint8_t
{
    Device,
    Service,
    Group,
};

struct SimTrafficEvent
{
    SimTrafficStep Step = SimTrafficStep::Accepted;
    SimTrafficTarget Target = SimTrafficTarget::Device;
    uint32_t Address = 0;
    uint32_t Msn = 0;
    uint32_t Code = 0;
    // The kind of a report; empty for the other steps.
    std::string Kind;
    // The payload's bytes, when accepted or refused.
    uint32_t PayloadBytes = 0;
    // Messages queued for the address after the step.
    uint32_t QueueLength = 0;
    // The number of the session that sent the message (qmsim's connection lines), 0 when it
    // is no longer known (reports of messages read back at start).
    uint32_t Session = 0;
    std::chrono::system_clock::time_point At;
};

class CSimTraffic
{
public:
    using Listener = std::function<void(const SimTrafficEvent&)>;

    // Listener hears every event from now on, until Clear().
    void Listen(Listener L) { m_Listeners.push_back(std::move(L)); }
    void Publish(const SimTrafficEvent& Event) const
    {
        for (const Listener& L : m_Listeners)
            L(Event);
    }
    void Clear() { m_Listeners.clear(); }

private:
    std::vector<Listener> m_Listeners;
};
