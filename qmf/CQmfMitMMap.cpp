// Tick-indexed timers: scheduling, firing and cancellation on a binary heap.
#include "Qmf/CQmfMitMMap.h"

// Keeps timers in a binary heap with the earliest tick at the front, so Advance only has to take
// handlers off slot 0 until the front one lies ahead. Each handler remembers its slot, which lets
// CancelTimer and the destructor unlink it from the middle without a search. The heap points to
// handlers but does not own them.
CQmfMitMMapHandler::~CQmfMitMMapHandler()
{
    if (m_MapP) m_MapP->Unlink(m_Slot);
}

bool CQmfMitMMapHandler::CancelTimer()
{
    if (!m_MapP) return false;
    m_MapP->Unlink(m_Slot);
    HandleCancel();
    return true;
}

CQmfMitMMap::~CQmfMitMMap()
{
    CancelAll();
}

// Equal ticks are ordered by m_Order, so they fire in the order they were scheduled.
bool CQmfMitMMap::Before(const CQmfMitMMapHandler* AP, const CQmfMitMMapHandler* BP)
{
    return AP->m_Tick != BP->m_Tick ? AP->m_Tick < BP->m_Tick : AP->m_Order < BP->m_Order;
}

// Every move within the heap goes through here, because Unlink relies on m_Slot matching the
// handler's real place.
void CQmfMitMMap::Place(size_t Slot, CQmfMitMMapHandler* HandlerP)
{
    m_Heap[Slot] = HandlerP;
    HandlerP->m_Slot = Slot;
}

void CQmfMitMMap::SiftUp(size_t Slot)
{
    CQmfMitMMapHandler* HandlerP = m_Heap[Slot];
    while (Slot > 0) {
        const size_t Parent = (Slot - 1) / 2;
        if (!Before(HandlerP, m_Heap[Parent])) break;
        Place(Slot, m_Heap[Parent]);
        Slot = Parent;
    }
    Place(Slot, HandlerP);
}

void CQmfMitMMap::SiftDown(size_t Slot)
{
    CQmfMitMMapHandler* HandlerP = m_Heap[Slot];
    for (;;) {
        // The children of slot 2 are 5 and 6, and the earlier of the two is the one to move up.
        size_t Child = 2 * Slot + 1;
        if (Child >= m_Heap.size()) break;
        if (Child + 1 < m_Heap.size() && Before(m_Heap[Child + 1], m_Heap[Child])) ++Child;
        if (!Before(m_Heap[Child], HandlerP)) break;
        Place(Slot, m_Heap[Child]);
        Slot = Child;
    }
    Place(Slot, HandlerP);
}

// The last handler takes the freed place and moves up or down to where it belongs.
CQmfMitMMapHandler* CQmfMitMMap::Unlink(size_t Slot)
{
    CQmfMitMMapHandler* HandlerP = m_Heap[Slot];
    CQmfMitMMapHandler* LastP = m_Heap.back();
    m_Heap.pop_back();
    m_Count.store(uint32_t(m_Heap.size()), std::memory_order_relaxed);
    if (Slot < m_Heap.size()) {
        Place(Slot, LastP);
        SiftUp(Slot);
        // SiftUp may have moved LastP, so its own m_Slot is used instead of Slot.
        SiftDown(LastP->m_Slot);
    }
    HandlerP->m_MapP = nullptr;
    return HandlerP;
}

bool CQmfMitMMap::ScheduleTimer(CQmfMitMMapHandler* HandlerP, uint32_t IntervalNum)
{
    if (HandlerP->IsScheduled()) return false;
    HandlerP->m_Tick = IntervalNum;
    HandlerP->m_Order = ++m_Scheduled;
    HandlerP->m_MapP = this;
    m_Heap.push_back(HandlerP);
    m_Count.store(uint32_t(m_Heap.size()), std::memory_order_relaxed);
    SiftUp(m_Heap.size() - 1);
    return true;
}

void CQmfMitMMap::Advance(uint32_t IntervalNum)
{
    // The handler is unlinked before its callback and gets IntervalNum, not its own tick. If it
    // schedules itself for a tick no later than IntervalNum, it fires again in this same call.
    while (!m_Heap.empty() && m_Heap.front()->m_Tick <= IntervalNum)
        Unlink(0)->HandleTimeout(IntervalNum);
}

void CQmfMitMMap::CancelAll()
{
    while (!m_Heap.empty())
        Unlink(0)->HandleCancel();
}
