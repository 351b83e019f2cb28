// Traffic events as billing records.
#include "qmsim/services/bdi/SimBdiRecords.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>

namespace {

// Pairs the kind named in a report with the activity its record carries; two kinds may share one
// activity.
struct ReportActivity
{
    std::string_view Kind;
    BdiActivity Activity;
};

// Searched from the top for an exact match. A kind missing here gives no billing record, so a new
// kind that is to be billed needs a row.
constexpr ReportActivity kReports[] = {
    {"delivered", BdiActivity::ActForwardMessageDelivered},
    {"failed", BdiActivity::ActForwardMsgClosed},
    {"read", BdiActivity::ActMsgRead},
    {"status", BdiActivity::ActStatusUpdate},
    {"mcr", BdiActivity::ActMCR},
    {"longrsp", BdiActivity::ActResponseMessageReceived},
    {"cannedrsp", BdiActivity::ActCannedMessage},
    {"grouprsp", BdiActivity::ActResponseMessageReceived},
};

BdiRecordSrc RecordOf(const SimTrafficEvent& E, BdiActivity Activity, const std::string& Name)
{
    const bool Group = E.Target == SimTrafficTarget::Group;
    BdiRecordSrc R;
    BdiRecord& H = R.Head;
    H.Activity = uint32_t(Activity);
    H.Msn = uint8_t(E.Msn);
    // Multiplied in 64 bits and then capped, so a long payload shows the largest value instead of
    // wrapping: 8191 bytes give 65528, 8192 bytes would give 65536 and are stored as 65535.
    H.MsgBitCnt = uint16_t(std::min<uint64_t>(uint64_t(E.PayloadBytes) * 8, 0xFFFF));
    H.Timestamp =
        uint32_t(std::chrono::duration_cast<std::chrono::seconds>(E.At.time_since_epoch()).count());
    (Group ? H.GAddr : H.PAddr) = E.Address;
    H.Code = uint16_t(E.Code);
    R.Dst = std::to_string(E.Address);
    // Session 0 means none, and Src then stays empty.
    if (E.Session) R.Src = "session " + std::to_string(E.Session);
    // For address 1001 and MSN 7 the key is "1001.7".
    R.Msg = std::to_string(E.Address) + "." + std::to_string(E.Msn);
    R.Event = Name;
    return R;
}

} // namespace

std::vector<BdiRecordSrc> SimBdiRecordsOf(const SimTrafficEvent& E)
{
    const bool Group = E.Target == SimTrafficTarget::Group;
    switch (E.Step) {
    case SimTrafficStep::Accepted:
        // Acceptance comes before queueing, and the service adds records in this order, so the
        // "accepted" record gets the lower number.
        return {RecordOf(E, BdiActivity::ActForwardMessageAccepted, "accepted"),
                RecordOf(E,
                         Group ? BdiActivity::ActForwardGOTAPQueued
                               : BdiActivity::ActForwardMessageQueued,
                         "queued")};
    case SimTrafficStep::Refused:
        return {RecordOf(E, BdiActivity::ActForwardMsgClosed, "refused")};
    case SimTrafficStep::Reported:
        for (const ReportActivity& R : kReports) {
            if (R.Kind != E.Kind) continue;
            // The table gives the activity for a single device; a delivery to a group is the one
            // case replaced. The other kinds use the same activity for both targets.
            const bool GroupDelivery =
                Group && R.Activity == BdiActivity::ActForwardMessageDelivered;
            return {RecordOf(E, GroupDelivery ? BdiActivity::ActForwardGOTAPDelivered : R.Activity,
                             E.Kind)};
        }
        break;
    }
    // Reached by a report whose kind is not in the table; the empty list makes the caller's loop
    // store nothing.
    return {};
}
