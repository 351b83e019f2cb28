// The messaging traffic counted into the hourly pages.
#include "qmsim/services/sqi/CSimSqiTally.h"

#include "Interface/SqiEnumTables.h"

namespace {

constexpr uint32_t BitsPerCodeword = 21;

uint32_t Codewords(uint32_t Bits)
{
    // Rounds up: 0 bits give 0, 21 give 1 and 22 give 2.
    return (Bits + BitsPerCodeword - 1) / BitsPerCodeword;
}

void AddHold(QmfStatData_HoldTime& Hold, uint32_t Ms)
{
    Hold.Time += Ms;
    ++Hold.MsgCnt;
}

} // namespace

uint32_t CSimSqiTally::KeyOf(std::chrono::system_clock::time_point At)
{
    // Whole hours since the clock's epoch, the fraction dropped: 7199 seconds give key 1, 7200
    // give 2.
    return uint32_t(std::chrono::duration_cast<std::chrono::hours>(At.time_since_epoch()).count());
}

void CSimSqiTally::Take(const SimTrafficEvent& Event)
{
    // Left before Change(), which would create the hour and mark its file changed.
    if (Event.Step == SimTrafficStep::Refused) return;
    // The page is that of the event's own hour, so a report may count in a later hour than its
    // message. Address 7 goes to subzone 1, and its channel is 3 modulo the channel count.
    QmfStatData_Subzone& Page =
        m_Store.Change(KeyOf(Event.At))[Event.Address % CSimSqiStore::Subzones];
    const uint32_t Channel = (Event.Address / CSimSqiStore::Subzones) % SqiChannelCount;
    if (Event.Step == SimTrafficStep::Accepted)
        Accepted(Event, Page, Channel);
    else
        Reported(Event, Page, Channel);
}

void CSimSqiTally::Accepted(const SimTrafficEvent& Event, QmfStatData_Subzone& Page,
                            uint32_t Channel)
{
    // The target decides first: a message to a service counts as binary even when its payload is
    // empty.
    const uint32_t Kind = Event.Target == SimTrafficTarget::Service ? SqiKind_FcMsgBinary
                          : Event.PayloadBytes == 0                 ? SqiKind_FcMsgTone
                                                                    : SqiKind_FcMsgAlpha;
    const uint32_t Bits = Event.PayloadBytes * 8;
    QmfStatData_MsgTally& Tally = Page.MsgTally[Kind];
    ++Tally.MsgCnt;
    Tally.FcPayloadBitCnt += Bits;
    // One codeword more than the payload needs: 10 bytes are 80 bits, hence 4 codewords, counted
    // as 5 here and as 4 in the channel's Data.
    Tally.FcGrossCwCnt += Codewords(Bits) + 1;
    QmfStatData_FchTally& Fch = Page.FchTally[Channel];
    ++Fch.Address;
    ++Fch.Vector;
    Fch.Data += Codewords(Bits);

    const MsgKey Key{Event.Address, Event.Msn};
    // A key seen again keeps its first time and is not queued twice, so m_Order and m_Accepted
    // hold the same keys.
    if (m_Accepted.emplace(Key, Event.At).second) m_Order.push_back(Key);
    // At most one key was added, so dropping the oldest one restores the limit; later reports on
    // that message add no hold time.
    if (m_Order.size() > MaxTracked) {
        m_Accepted.erase(m_Order.front());
        m_Order.pop_front();
    }
}

void CSimSqiTally::Reported(const SimTrafficEvent& Event, QmfStatData_Subzone& Page,
                            uint32_t Channel)
{
    QmfStatData_RchTally& Rch = Page.RchTally[Channel];
    uint32_t Ms = 0;
    const bool Held = HeldMs(Event, &Ms);
    // Delivery and failure both count as an acknowledgement, and their time since acceptance as
    // queue time; the other reports go into ProcTime below.
    if (Event.Kind == "delivered" || Event.Kind == "failed") {
        ++Page.MsgTally[SqiKind_RcAck].MsgCnt;
        ++Page.MsgTally[SqiKind_RcAck].RcGrossSlotCount;
        ++Rch.AckRsp;
        ++(Event.Kind == "delivered" ? Rch.Scheduled.Good : Rch.Scheduled.Fail);
        if (Held) AddHold(Page.QueueTime, Ms);
        return;
    }
    // The values for a report kind not named below; the branches only choose the counters, which
    // are raised once at the end.
    uint32_t Kind = SqiKind_RcTranCtrl;
    uint32_t* CommandP = &Rch.TranCtlCmd;
    if (Event.Kind == "mcr") {
        Kind = SqiKind_RcMcr;
        CommandP = &Rch.McrCmd;
    } else if (Event.Kind == "cannedrsp") {
        Kind = SqiKind_RcCan;
        CommandP = &Rch.CanMsgCmd;
    } else if (Event.Kind == "longrsp" || Event.Kind == "grouprsp") {
        Kind = SqiKind_RcLongData;
        CommandP = &Rch.MiscDataCmd;
    }
    ++Page.MsgTally[Kind].MsgCnt;
    ++Page.MsgTally[Kind].RcGrossSlotCount;
    ++Rch.Aloha.Good;
    ++*CommandP;
    if (Held) AddHold(Page.ProcTime, Ms);
}

bool CSimSqiTally::HeldMs(const SimTrafficEvent& Event, uint32_t* MsP) const
{
    const auto It = m_Accepted.find(MsgKey{Event.Address, Event.Msn});
    // The system clock can be set back, and a negative difference would turn into a huge unsigned
    // time. The entry is kept after a match, so several reports on one message are each measured
    // from its acceptance.
    if (It == m_Accepted.end() || Event.At < It->second) return false;
    *MsP = uint32_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(Event.At - It->second).count());
    return true;
}
