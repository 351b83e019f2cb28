// The repeat limiter of failure lines and the process's standard-error line writer.
#include "Qmf/CQmfRepeatLimiter.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>

// Thins out repeated lines: the first of a kind is emitted, repeats within the window are only
// counted, and a summary later tells how many there were. Submit finds the slot by target, level
// and key; both it and Flush close windows through EndWindow, which collects the summaries in a
// Pending list. m_Mutex guards the slots and the clock, while emitters run after it is released,
// so an emitter may itself submit a line. QmfErrorLine feeds standard error through the
// process-wide limiter.
CQmfRepeatLimiter::CQmfRepeatLimiter(uint32_t WindowMs, Clock NowMs)
    : m_WindowMs(WindowMs), m_Clock(std::move(NowMs))
{
    // Room adds entries only up to Slots, so with this reserve adding one never moves the others.
    m_Slots.reserve(Slots);
}

uint64_t CQmfRepeatLimiter::Now() const
{
    if (m_Clock) return m_Clock();
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

void CQmfRepeatLimiter::SetClock(Clock NowMs)
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    m_Clock = std::move(NowMs);
}

std::string CQmfRepeatLimiter::Summary(std::string_view Key, uint32_t Count, uint64_t Ms)
{
    char Tail[80];
    // 61500 ms reads as 61 s; anything under a second reads as 1 s, never 0.
    std::snprintf(Tail, sizeof Tail, " repeated %u times in the last %llu s", Count,
                  static_cast<unsigned long long>(Ms / 1000 ? Ms / 1000 : 1));
    return std::string(Key) + Tail;
}

bool CQmfRepeatLimiter::EndWindow(Slot& S, uint64_t NowMs, Pending& Out)
{
    if (S.Count == 0) return false;
    Out.emplace_back(S.Emit, Summary(S.Key, S.Count, NowMs - S.StartMs));
    S.StartMs = NowMs;
    S.Count = 0;
    return true;
}

CQmfRepeatLimiter::Slot& CQmfRepeatLimiter::Room(uint64_t NowMs, Pending& Out)
{
    if (m_Slots.size() < Slots) return m_Slots.emplace_back();
    Slot* OldestP = &m_Slots.front();
    for (Slot& S : m_Slots)
        if (S.StartMs < OldestP->StartMs) OldestP = &S;
    // The evicted slot's repeats would be lost with it, so their summary is queued first, with
    // that slot's own emitter.
    EndWindow(*OldestP, NowMs, Out);
    *OldestP = Slot();
    return *OldestP;
}

void CQmfRepeatLimiter::Submit(const void* TargetP, char Level, const char* LineP, Emitter Emit,
                               const char* KeyP)
{
    const std::string_view Key = KeyP ? KeyP : LineP;
    Pending Out;
    bool Show = false;
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        // Now runs m_Clock under m_Mutex, so a clock must not call back into the limiter.
        const uint64_t NowMs = Now();
        Slot* FoundP = nullptr;
        for (Slot& S : m_Slots)
            if (S.TargetP == TargetP && S.Level == Level && S.Key == Key) FoundP = &S;
        if (!FoundP) {
            Slot& S = Room(NowMs, Out);
            S.TargetP = TargetP;
            S.Level = Level;
            S.Key = Key;
            S.StartMs = NowMs;
            S.Emit = Emit;
            Show = true;
        } else if (NowMs - FoundP->StartMs < m_WindowMs) {
            ++FoundP->Count;
        } else {
            // The window is over: this line closes its summary, or opens a quiet one afresh.
            ++FoundP->Count;
            // Count includes this line: 1 means no repeats were held back, so the line itself is
            // shown. After 4 counted repeats it is 5, and the line appears only as part of
            // "repeated 5 times".
            if (FoundP->Count == 1) {
                FoundP->Count = 0;
                FoundP->StartMs = NowMs;
                Show = true;
            } else {
                EndWindow(*FoundP, NowMs, Out);
            }
        }
    }
    for (auto& [Fn, Text] : Out)
        Fn(Text.c_str());
    if (Show) Emit(LineP);
}

void CQmfRepeatLimiter::Flush()
{
    Pending Out;
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        const uint64_t NowMs = Now();
        for (size_t i = 0; i < m_Slots.size();) {
            Slot& S = m_Slots[i];
            // Within its window a slot stays; past it, EndWindow reports any repeats and starts a
            // new window, and a slot without repeats is dropped. The last slot then fills the gap,
            // so i stays put to check it.
            if (NowMs - S.StartMs < m_WindowMs || EndWindow(S, NowMs, Out)) {
                ++i;
                continue;
            }
            S = std::move(m_Slots.back());
            m_Slots.pop_back();
        }
    }
    for (auto& [Fn, Text] : Out)
        Fn(Text.c_str());
}

void CQmfRepeatLimiter::Forget(const void* TargetP)
{
    std::vector<Slot> Gone; // emitters are let go of outside the lock
    std::lock_guard<std::mutex> Lock(m_Mutex);
    for (size_t i = 0; i < m_Slots.size();) {
        if (m_Slots[i].TargetP != TargetP) {
            ++i;
            continue;
        }
        Gone.push_back(std::move(m_Slots[i]));
        m_Slots[i] = std::move(m_Slots.back());
        m_Slots.pop_back();
    }
}

CQmfRepeatLimiter& QmfRepeatLimiter()
{
    // Never destroyed, so that a line written while the process exits still finds it.
    static auto* LimiterP = new CQmfRepeatLimiter;
    return *LimiterP;
}

void QmfErrorLine(const char* FmtP, ...)
{
    char Line[256];
    va_list Args;
    va_start(Args, FmtP);
    std::vsnprintf(Line, sizeof Line, FmtP, Args);
    va_end(Args);
    // The summary names the line without its newline and ends with one of its own.
    std::string Key(Line);
    const bool Newline = !Key.empty() && Key.back() == '\n';
    if (Newline) Key.pop_back();
    QmfRepeatLimiter().Submit(
        stderr, 'e', Line,
        [Newline](const char* TextP) {
            std::fputs(TextP, stderr);
            if (Newline && TextP[0] && TextP[std::char_traits<char>::length(TextP) - 1] != '\n')
                std::fputc('\n', stderr);
        },
        Key.c_str());
}
