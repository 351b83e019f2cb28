// A timer wheel of 256 hashed cells keyed by interval number (a tick count that only grows):
// constant-time scheduling and cancelling, and one cell scanned per advanced interval.
#pragma once

#include <cstdint>

class CQmfMitHashCell;

// A timer that can be scheduled in one wheel. Not copyable: its links belong to one cell.
class CQmfMitHashHandler
{
public:
    CQmfMitHashHandler() = default;
    CQmfMitHashHandler(const CQmfMitHashHandler&) = delete;
    CQmfMitHashHandler& operator=(const CQmfMitHashHandler&) = delete;
    // A handler destroyed while scheduled leaves its cell without a callback.
    virtual ~CQmfMitHashHandler();

    virtual void HandleTimeout(uint32_t IntervalNum) = 0;
    virtual void HandleCancel() {}

    // Takes a scheduled handler out of its cell, calling HandleCancel when Callback is set.
    // False if it was not scheduled.
    bool CancelTimer(bool Callback = true);

    bool IsScheduled() const { return m_CellP != nullptr; }
    // The interval at which the handler is (or was last) due.
    uint32_t IntervalNum() const { return m_IntervalNum; }

private:
    friend class CQmfMitHashCell;
    CQmfMitHashHandler* m_NextP = nullptr;
    CQmfMitHashHandler* m_PrevP = nullptr;
    CQmfMitHashCell* m_CellP = nullptr;
    uint32_t m_IntervalNum = 0;
};

// One cell of the wheel: an intrusive list of handlers, newest first.
class CQmfMitHashCell
{
public:
    CQmfMitHashCell() = default;
    CQmfMitHashCell(const CQmfMitHashCell&) = delete;
    CQmfMitHashCell& operator=(const CQmfMitHashCell&) = delete;
    // Handlers still in the cell are left unscheduled, without a callback.
    ~CQmfMitHashCell();

    // Puts an unscheduled handler at the front, due at IntervalNumber. While the cell is firing
    // that very interval it goes to the back instead, so that the running scan still fires it.
    void ScheduleTimer(CQmfMitHashHandler* HandlerP, uint32_t IntervalNumber);

    // Fires, newest first, every handler due at IntervalNum; those due at later turns of the
    // wheel stay. A fired handler may schedule itself again or cancel or destroy others.
    void HandleTimeout(uint32_t IntervalNum);

    // Takes every handler out and calls its HandleCancel.
    void CancelAll();

    void Remove(CQmfMitHashHandler* HandlerP);

    // Moves every handler due before Interval to Target, due at Interval.
    void RefileOverdue(uint32_t Interval, CQmfMitHashCell& Target);

private:
    // Links HandlerP behind PrevP, or at the front when PrevP is null.
    void InsertAfter(CQmfMitHashHandler* HandlerP, CQmfMitHashHandler* PrevP);

    CQmfMitHashHandler* m_HeadP = nullptr;
    CQmfMitHashHandler* m_TailP = nullptr;
    // The handler a running HandleTimeout visits next; Remove keeps it valid.
    CQmfMitHashHandler* m_ScanNextP = nullptr;
    bool m_Scanning = false;
    uint32_t m_ScanInterval = 0;
};

// The wheel. It belongs to one thread: nothing in it is locked.
class CQmfMitHash
{
public:
    static constexpr uint32_t CellCount = 256;
    static constexpr uint32_t Hash(uint32_t IntervalNum) { return IntervalNum % CellCount; }

    CQmfMitHash() = default;
    CQmfMitHash(const CQmfMitHash&) = delete;
    CQmfMitHash& operator=(const CQmfMitHash&) = delete;
    // Cancels every scheduled handler, with HandleCancel.
    ~CQmfMitHash();

    // False if the handler is already scheduled (or the wheel is cancelling everything). An
    // interval below the current one fires the handler at once with the current interval
    // number; any other is stored and fires during the first Advance past it.
    bool ScheduleTimer(CQmfMitHashHandler* HandlerP, uint32_t IntervalNum);

    // Fires every handler due at the current interval up to IntervalNum - 1, interval by
    // interval. The first call only sets the current interval (handlers stored before it that
    // are already overdue become due at it). Must not be called from HandleTimeout.
    void Advance(uint32_t IntervalNum);

    // Takes every handler out and calls its HandleCancel; scheduling is refused meanwhile.
    void CancelAll();

    bool IsStarted() const { return m_Started; }
    // The next interval to be scanned; 0 before the first Advance.
    uint32_t IntervalNum() const { return m_IntervalNum; }

private:
    CQmfMitHashCell m_Cells[CellCount];
    bool m_Started = false;
    bool m_Advancing = false;
    bool m_Cancelling = false;
    uint32_t m_IntervalNum = 0;
};
