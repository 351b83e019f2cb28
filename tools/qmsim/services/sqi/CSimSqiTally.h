// CSimSqiTally: the messaging traffic counted into the queue statistics' pages. Transport
// thread.
//
// - The hour of an event is the hour of its time since 1970 (key = seconds / 3600); its subzone
//   is the address modulo the number of subzones, its channel (address / subzones) modulo 8.
// - An accepted message counts in the message tally of its kind (a service's FcMsgBinary, a
//   device's or group's FcMsgAlpha, FcMsgTone without payload): one message, its payload bits,
//   its codewords (21 bits each, plus one address codeword); and on its forward channel one
//   address, one vector and its data codewords. Refused messages are not counted.
// - A delivery report counts in RcAck and on its reverse channel as an AckRsp and a scheduled
//   slot, good when delivered and failed otherwise; its queue hold time is the time from the
//   message's acceptance, in milliseconds.
// - An answer counts in RcMcr (multiple choice), RcCan (canned), RcLongData (long and group
//   answers) or RcTranCtrl (statuses, read) and on its reverse channel as an aloha slot and the
//   matching command (McrCmd, CanMsgCmd, MiscDataCmd for long answers, else TranCtlCmd); its
//   processing hold time is the time from the message's acceptance, in milliseconds.
// - Acceptance times are remembered for the last MaxTracked messages; reports of messages
//   accepted before the simulator started have no hold time.
#pragma once

#include "qmsim/CSimTraffic.h"
#include "qmsim/services/sqi/CSimSqiStore.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <utility>

class CSimSqiTally
{
public:
    static constexpr size_t MaxTracked = 100000;

    explicit CSimSqiTally(CSimSqiStore& Store) : m_Store(Store) {}

    void Take(const SimTrafficEvent& Event);

    // The hour key of a time.
    static uint32_t KeyOf(std::chrono::system_clock::time_point At);

private:
    using MsgKey = std::pair<uint32_t, uint32_t>;

    void Accepted(const SimTrafficEvent& Event, QmfStatData_Subzone& Page, uint32_t Channel);
    void Reported(const SimTrafficEvent& Event, QmfStatData_Subzone& Page, uint32_t Channel);
    // Milliseconds since the message's acceptance, when known.
    bool HeldMs(const SimTrafficEvent& Event, uint32_t* MsP) const;

    CSimSqiStore& m_Store;
    std::map<MsgKey, std::chrono::system_clock::time_point> m_Accepted;
    std::deque<MsgKey> m_Order;
};
