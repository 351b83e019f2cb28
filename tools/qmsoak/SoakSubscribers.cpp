// The subscribers' check.
#include "qmsoak/SoakSubscribers.h"

void CSoakSubscribers::Check(SoakSubscriber State, std::optional<uint32_t> Rows)
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    Figures& F = m_Figures;
    ++F.Checked;
    if (State == SoakSubscriber::Unsure) ++F.Unsure;
    // Without a row count nothing can be judged, so such a subscriber adds to Unread and to none
    // of Lost, Stale or Doubled.
    if (!Rows) {
        ++F.Unread;
        return;
    }
    // Holds for every state, so a deleted subscriber with 2 rows counts as both doubled and stale.
    if (*Rows > 1) ++F.Doubled;
    if (State == SoakSubscriber::Added && *Rows == 0) ++F.Lost;
    if ((State == SoakSubscriber::Deleted || State == SoakSubscriber::Refused) && *Rows != 0)
        ++F.Stale;
}

CSoakSubscribers::Figures CSoakSubscribers::Tally() const
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    return m_Figures;
}
