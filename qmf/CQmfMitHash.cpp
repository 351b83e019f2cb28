// The hashed timer wheel: cells as intrusive lists, so scheduling and cancelling never allocate.
#include "Qmf/CQmfMitHash.h"

#include "Qmf/QmfAssert.h"

// Files each timer in the cell that Hash picks for its interval, and fires it when Advance passes
// that interval. Cells link the handlers into lists without owning them, and a handler still
// linked takes itself out when destroyed. Callbacks run on handlers already unlinked, so they may
// schedule or cancel timers while a cell is being scanned.
CQmfMitHashHandler::~CQmfMitHashHandler()
{
    if (m_CellP) m_CellP->Remove(this);
}

bool CQmfMitHashHandler::CancelTimer(bool Callback)
{
    if (!m_CellP) return false;
    // Unlinked before the callback, so HandleCancel finds the handler free to be scheduled again.
    m_CellP->Remove(this);
    if (Callback) HandleCancel();
    return true;
}

CQmfMitHashCell::~CQmfMitHashCell()
{
    while (m_HeadP)
        Remove(m_HeadP);
}

// Links HandlerP behind PrevP, or at the head when PrevP is null. At either end the head or tail
// pointer takes the place of the missing neighbour's link.
void CQmfMitHashCell::InsertAfter(CQmfMitHashHandler* HandlerP, CQmfMitHashHandler* PrevP)
{
    CQmfMitHashHandler* NextP = PrevP ? PrevP->m_NextP : m_HeadP;
    HandlerP->m_PrevP = PrevP;
    HandlerP->m_NextP = NextP;
    (PrevP ? PrevP->m_NextP : m_HeadP) = HandlerP;
    (NextP ? NextP->m_PrevP : m_TailP) = HandlerP;
    HandlerP->m_CellP = this;
}

void CQmfMitHashCell::ScheduleTimer(CQmfMitHashHandler* HandlerP, uint32_t IntervalNumber)
{
    QMF_ASSERT(!HandlerP->IsScheduled());
    HandlerP->m_IntervalNum = IntervalNumber;
    if (m_Scanning && IntervalNumber == m_ScanInterval) {
        // A timer added for the interval now being scanned goes to the tail, where the scan still
        // reaches it. If the scan had no next handler, it is given this one.
        InsertAfter(HandlerP, m_TailP);
        if (!m_ScanNextP) m_ScanNextP = HandlerP;
    } else {
        InsertAfter(HandlerP, nullptr);
    }
}

void CQmfMitHashCell::Remove(CQmfMitHashHandler* HandlerP)
{
    QMF_ASSERT(HandlerP->m_CellP == this);
    // A callback may remove the very handler the scan would visit next, so the scan moves on to
    // the one behind it.
    if (m_ScanNextP == HandlerP) m_ScanNextP = HandlerP->m_NextP;
    if (HandlerP->m_PrevP)
        HandlerP->m_PrevP->m_NextP = HandlerP->m_NextP;
    else
        m_HeadP = HandlerP->m_NextP;
    if (HandlerP->m_NextP)
        HandlerP->m_NextP->m_PrevP = HandlerP->m_PrevP;
    else
        m_TailP = HandlerP->m_PrevP;
    HandlerP->m_NextP = HandlerP->m_PrevP = nullptr;
    HandlerP->m_CellP = nullptr;
}

void CQmfMitHashCell::HandleTimeout(uint32_t IntervalNum)
{
    m_Scanning = true;
    m_ScanInterval = IntervalNum;
    for (CQmfMitHashHandler* HandlerP = m_HeadP; HandlerP; HandlerP = m_ScanNextP) {
        m_ScanNextP = HandlerP->m_NextP;
        // Intervals with the same hash share a cell, so timers of other intervals are passed over.
        if (HandlerP->m_IntervalNum != IntervalNum) continue;
        Remove(HandlerP);
        HandlerP->HandleTimeout(IntervalNum);
    }
    m_Scanning = false;
    m_ScanNextP = nullptr;
}

void CQmfMitHashCell::CancelAll()
{
    while (CQmfMitHashHandler* HandlerP = m_HeadP) {
        Remove(HandlerP);
        HandlerP->HandleCancel();
    }
}

void CQmfMitHashCell::RefileOverdue(uint32_t Interval, CQmfMitHashCell& Target)
{
    for (CQmfMitHashHandler *HandlerP = m_HeadP, *NextP; HandlerP; HandlerP = NextP) {
        // Taken before the move, which rewrites the links. Target may be this same cell: the
        // handler then goes to the head, behind the walk.
        NextP = HandlerP->m_NextP;
        if (HandlerP->m_IntervalNum >= Interval) continue;
        Remove(HandlerP);
        Target.ScheduleTimer(HandlerP, Interval);
    }
}

CQmfMitHash::~CQmfMitHash()
{
    CancelAll();
}

bool CQmfMitHash::ScheduleTimer(CQmfMitHashHandler* HandlerP, uint32_t IntervalNum)
{
    // Refusing timers during CancelAll keeps a HandleCancel from filling the cells that are being
    // emptied.
    if (HandlerP->IsScheduled() || m_Cancelling) return false;
    if (IntervalNum < m_IntervalNum) {
        // An interval already passed fires at once, inside this call.
        HandlerP->HandleTimeout(m_IntervalNum);
        return true;
    }
    m_Cells[Hash(IntervalNum)].ScheduleTimer(HandlerP, IntervalNum);
    return true;
}

// The first call fires nothing: it sets the start and refiles earlier timers there. Later calls
// fire up to, but not including, IntervalNum: after Advance(100), Advance(103) fires 100, 101 and
// 102, and a timer for 95 fires with 100.
void CQmfMitHash::Advance(uint32_t IntervalNum)
{
    QMF_ASSERT(!m_Advancing);
    if (!m_Started) {
        m_Started = true;
        m_IntervalNum = IntervalNum;
        for (CQmfMitHashCell& Cell : m_Cells)
            Cell.RefileOverdue(IntervalNum, m_Cells[Hash(IntervalNum)]);
        return;
    }
    m_Advancing = true;
    for (; m_IntervalNum < IntervalNum; ++m_IntervalNum)
        m_Cells[Hash(m_IntervalNum)].HandleTimeout(m_IntervalNum);
    m_Advancing = false;
}

void CQmfMitHash::CancelAll()
{
    m_Cancelling = true;
    for (CQmfMitHashCell& Cell : m_Cells)
        Cell.CancelAll();
    m_Cancelling = false;
}
