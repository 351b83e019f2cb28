// The fault list: matching a request, its chance, counting uses.
#include "serverkit/CKitFaults.h"

#include <algorithm>
#include <iterator>

// Keeps an ordered list of faults under one lock and picks the first that fits a request. Take
// filters by uses left, identifier, interface and chance, then counts the use and returns a copy
// with its own random draw. Add and Replace keep the flag by which Take passes an empty list.
const char* KitFaultActionName(KitFaultAction Action)
{
    // In the order of KitFaultAction.
    static const char* const Names[] = {"answer",    "drop",          "delay",     "cut before",
                                        "cut after", "cut mid-frame", "malformed", "refuse"};
    static_assert(std::size(Names) == KitFaultActionCount);
    const size_t Index = size_t(Action);
    return Index < std::size(Names) ? Names[Index] : "?";
}

void CKitFaults::Add(KitFault Fault)
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    m_List.push_back(std::move(Fault));
    m_Any = true;
}

void CKitFaults::Replace(std::vector<KitFault> Faults)
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    m_List = std::move(Faults);
    m_Any = !m_List.empty();
}

void CKitFaults::Clear()
{
    Replace({});
}

size_t CKitFaults::Active() const
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    return size_t(std::count_if(m_List.begin(), m_List.end(),
                                [](const KitFault& F) { return F.Count != 0; }));
}

std::optional<KitFault> CKitFaults::Take(const char* InterfaceP, uint32_t PduID)
{
    if (!m_Any) return std::nullopt;
    std::lock_guard<std::mutex> Guard(m_Lock);
    for (KitFault& F : m_List) {
        if (F.Count == 0 || F.PduID != PduID) continue;
        if (!F.Interface.empty() && F.Interface != InterfaceP) continue;
        // The draw is 0 to 99: Percent 30 applies on 0 to 29, and 0 never. When the chance fails,
        // the search goes on to the next fault.
        if (F.Percent < 100 && m_Random() % 100 >= F.Percent) continue;
        // A used-up fault stays in the list with Count 0 and is skipped from then on.
        if (F.Count != KitFault::Always) --F.Count;
        ++m_Taken[size_t(F.Action)];
        KitFault Taken = F;
        Taken.Draw = uint32_t(m_Random());
        return Taken;
    }
    return std::nullopt;
}

void CKitFaults::Seed(uint64_t Seed)
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    m_Random.seed(Seed);
}

std::array<uint64_t, KitFaultActionCount> CKitFaults::Taken() const
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    return m_Taken;
}
