// The figures of the simulator's status pages.
#include "qmsim/services/sdi/CSimSdiFigures.h"

#include "ZerER/TriProcessStats.h"
#include "qmsim/CSimService.h"
#include "qmsim/CSimulator.h"

#include <algorithm>
#include <limits>

namespace {

// Counts go as signed 32-bit values, which every client reads; larger ones stop at the top.
int32_t Count(uint64_t N)
{
    // The limit is applied in 64 bits, before the cast: 3000000000 becomes 2147483647 and not a
    // negative number.
    return int32_t(std::min<uint64_t>(N, uint64_t(std::numeric_limits<int32_t>::max())));
}

// The overloads of Field choose a figure's form by its type: uint64_t becomes a capped count,
// double stays a fraction. Process() relies on this through the types of its locals.
SimSdiValue Field(uint64_t N)
{
    return Count(N);
}

SimSdiValue Field(double X)
{
    return X;
}

} // namespace

// One slot per service, in the order of SimServices(). The slots start at 0, so the first sample
// takes its rates from the whole totals.
CSimSdiFigures::CSimSdiFigures(CSimulator& Sim)
    : m_Sim(Sim), m_LastRequests(SimServices().size(), 0),
      m_LastSample(std::chrono::steady_clock::now())
{
    // The listener keeps this pointer, so the object must live as long as traffic events can
    // arrive.
    Sim.Traffic().Listen([this](const SimTrafficEvent& Event) { Take(Event); });
}

const std::vector<std::string>& CSimSdiFigures::PageNames()
{
#define SIM_SDI_PAGE_NAME(Name, Text) Text,
    static const std::vector<std::string> Names = {SIM_SDI_PAGES(SIM_SDI_PAGE_NAME)};
#undef SIM_SDI_PAGE_NAME
    return Names;
}

// Each event does two things: it raises one counter by its step, and it brings the queue of its
// address up to date.
void CSimSdiFigures::Take(const SimTrafficEvent& Event)
{
    switch (Event.Step) {
    case SimTrafficStep::Accepted:
        ++m_Accepted;
        break;
    case SimTrafficStep::Refused:
        ++m_Refused;
        break;
    case SimTrafficStep::Reported:
        if (Event.Kind == "delivered")
            ++m_Delivered;
        else if (Event.Kind == "failed")
            ++m_Failed;
        else
            ++m_Answers;
        break;
    }
    // An empty queue is removed, so the map holds just the addresses with something waiting.
    if (Event.QueueLength == 0)
        m_Queues.erase(Event.Address);
    else
        m_Queues[Event.Address] = Event.QueueLength;
    // Both figures are worked out anew, as the longest queue cannot be known from one change.
    // Queues of 3 and 5 give 8 and 5; when the 5 falls to 1 they give 4 and 3.
    m_Queued = 0;
    m_LongestQueue = 0;
    for (const auto& [Address, Length] : m_Queues) {
        m_Queued += Length;
        m_LongestQueue = std::max<uint64_t>(m_LongestQueue, Length);
    }
}

std::vector<SimSdiFields> CSimSdiFigures::Sample()
{
    const auto Now = std::chrono::steady_clock::now();
    const double Seconds = std::chrono::duration<double>(Now - m_LastSample).count();
    m_LastSample = Now;
    // The order must be that of SIM_SDI_PAGES, since a page's number is its place here. Each call
    // also moves the starting point of the next rates.
    return {Sessions(), Requests(Seconds), Messages(), Pool(), Process()};
}

SimSdiFields CSimSdiFigures::Sessions() const
{
    SimSdiFields Fields;
    for (const CSimService* ServiceP : SimServices())
        Fields.emplace_back(Count(m_Sim.LiveSessionsOf(*ServiceP)));
    return Fields;
}

// The page has all the rates first and then all the totals, in service order: with 3 services,
// fields 1 to 3 are rates and 4 to 6 totals.
SimSdiFields CSimSdiFigures::Requests(double Seconds)
{
    const std::vector<const CSimService*>& Services = SimServices();
    SimSdiFields Rates;
    SimSdiFields Totals;
    for (size_t I = 0; I < Services.size(); ++I) {
        const uint64_t Total = m_Sim.RequestsOf(*Services[I]);
        // A total below the last one counts as no requests, where the unsigned subtraction would
        // wrap. A rise from 100 to 150 over 2 seconds gives 25.0.
        const uint64_t Delta = Total >= m_LastRequests[I] ? Total - m_LastRequests[I] : 0;
        Rates.emplace_back(Seconds > 0 ? double(Delta) / Seconds : 0.0);
        Totals.emplace_back(double(Total));
        m_LastRequests[I] = Total;
    }
    Rates.insert(Rates.end(), Totals.begin(), Totals.end());
    return Rates;
}

SimSdiFields CSimSdiFigures::Messages() const
{
// Pastes each field's name onto m_, so the values follow the order of SIM_SDI_MESSAGE_FIELDS.
#define SIM_SDI_MESSAGE_VALUE(Name) SimSdiValue(Count(m_##Name)),
    return {SIM_SDI_MESSAGE_FIELDS(SIM_SDI_MESSAGE_VALUE)};
#undef SIM_SDI_MESSAGE_VALUE
}

SimSdiFields CSimSdiFigures::Pool()
{
    CQmfPool::DataSet Data{};
    // The page is replaced when the read succeeds. It is also filled when there is none yet, so
    // that it has its five fields from the first sample on.
    if (m_Sim.PoolP()->StatusP()->Get(&Data, 100) || m_Pool.empty())
        m_Pool = {SimSdiValue(Count(Data.Used)), SimSdiValue(Count(Data.Free)),
                  SimSdiValue(double(Data.Mallocs)), SimSdiValue(double(Data.Frees)),
                  SimSdiValue(double(Data.MallocFails))};
    return m_Pool;
}

// Figures that may pass what a count holds go as figures with a fraction.
SimSdiFields CSimSdiFigures::Process() const
{
    const TriProcessStats P = Tri_ProcessStats();
    KitFigures Served;
    for (const CSimService* ServiceP : SimServices())
        Served += m_Sim.FiguresOf(*ServiceP);
    // These locals must bear the names in SIM_SDI_PROCESS_FIELDS, because the macro below picks
    // them up by name.
    const uint64_t InboxLength = P.Task.InboxLength, Ticks = P.Task.Ticks,
                   HandlesWatched = P.Task.HandlesWatched, TickTimers = P.Task.TickTimers,
                   ReactorTimers = P.Task.ReactorTimers, Clients = P.Task.Clients,
                   Servers = P.Task.Servers, Pools = P.Pools.size(), Descriptors = P.Descriptors,
                   Connections = Served.Connections, Faults = Served.Faults,
                   TxQueueFull = Served.TxQueueFull;
    const double InboxWakeups = double(P.Task.InboxWakeups), RssBytes = double(P.RssBytes),
                 BytesIn = double(Served.BytesIn), BytesOut = double(Served.BytesOut);
#define SIM_SDI_PROCESS_VALUE(Name) SimSdiValue(Field(Name)),
    return {SIM_SDI_PROCESS_FIELDS(SIM_SDI_PROCESS_VALUE)};
#undef SIM_SDI_PROCESS_VALUE
}
