// CSimSdiFigures: the simulator's own figures as the status display's pages show them: sessions
// and requests of every interface, the messaging traffic, the simulator's pool, and the
// process's statistics (as qmcli sim stats gives them). Transport thread.
#pragma once

#include "qmsim/CSimTraffic.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

class CSimulator;

// A field's value: a count, a figure with a fraction, or a text.
using SimSdiValue = std::variant<int32_t, double, std::string>;
// A page's fields, field n at index n - 1.
using SimSdiFields = std::vector<SimSdiValue>;

// The pages, numbered from 1 in this order: X(Name, "name").
#define SIM_SDI_PAGES(X)                                                                           \
    X(Sessions, "sessions")                                                                        \
    X(Requests, "requests")                                                                        \
    X(Messages, "messages")                                                                        \
    X(Pool, "pool")                                                                                \
    X(Process, "process")

// The fields of the messages page, numbered from 1.
#define SIM_SDI_MESSAGE_FIELDS(X)                                                                  \
    X(Accepted)                                                                                    \
    X(Refused)                                                                                     \
    X(Delivered)                                                                                   \
    X(Failed)                                                                                      \
    X(Answers)                                                                                     \
    X(Queued)                                                                                      \
    X(LongestQueue)

// The fields of the process page, numbered from 1: the transport task's figures, the process's,
// and what every interface served, summed.
#define SIM_SDI_PROCESS_FIELDS(X)                                                                  \
    X(InboxLength)                                                                                 \
    X(InboxWakeups)                                                                                \
    X(Ticks)                                                                                       \
    X(HandlesWatched)                                                                              \
    X(TickTimers)                                                                                  \
    X(ReactorTimers)                                                                               \
    X(Clients)                                                                                     \
    X(Servers)                                                                                     \
    X(Pools)                                                                                       \
    X(Descriptors)                                                                                 \
    X(RssBytes)                                                                                    \
    X(Connections)                                                                                 \
    X(Faults)                                                                                      \
    X(TxQueueFull)                                                                                 \
    X(BytesIn)                                                                                     \
    X(BytesOut)

class CSimSdiFigures
{
public:
    // Listens to the simulator's traffic from now on.
    explicit CSimSdiFigures(CSimulator& Sim);

    static const std::vector<std::string>& PageNames();

    // Every page as it stands now, in page order; rates are taken over the time since the last
    // sample.
    std::vector<SimSdiFields> Sample();

private:
    void Take(const SimTrafficEvent& Event);
    SimSdiFields Sessions() const;
    SimSdiFields Requests(double Seconds);
    SimSdiFields Messages() const;
    SimSdiFields Pool();
    SimSdiFields Process() const;

    CSimulator& m_Sim;
#define SIM_SDI_MESSAGE_COUNT(Name) uint64_t m_##Name = 0;
    SIM_SDI_MESSAGE_FIELDS(SIM_SDI_MESSAGE_COUNT)
#undef SIM_SDI_MESSAGE_COUNT
    // The messages queued for each address, as the last event about it told.
    std::map<uint32_t, uint32_t> m_Queues;
    // Each interface's requests at the last sample, and when it was taken.
    std::vector<uint64_t> m_LastRequests;
    std::chrono::steady_clock::time_point m_LastSample;
    // The pool's page as last read, kept when its figures are being changed too often to read.
    SimSdiFields m_Pool;
};
