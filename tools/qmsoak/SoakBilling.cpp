// Matching the messages taken with the billing records received.
#include "qmsoak/SoakBilling.h"

#include "Interface/BdiEnumTables.h"

namespace {

// Collects the keys of submitted messages and the billing records that come back, and compares the
// two on demand. Taken, Unsure and Received only gather, under one lock; Check does the matching
// and changes nothing. A taken message whose record has not arrived yet counts as lost, so Check's
// result is final only once the records are all collected.
constexpr size_t MaxKeySamples = 4;

// Left is the caller's remaining allowance for one sort of finding, so many doubles cannot crowd
// the lost keys out of the report.
void Sample(std::vector<std::string>& Samples, const std::string& What, size_t& Left)
{
    if (Left == 0) return;
    --Left;
    Samples.push_back(What);
}

// Must give the same text as the key carried in the records: address 1001 and number 7 make
// "1001.7".
std::string MessageKey(uint32_t Address, uint32_t Msn)
{
    return std::to_string(Address) + "." + std::to_string(Msn);
}

std::string Text(const char* TextP, uint16_t Len)
{
    return std::string(TextP, Len);
}

} // namespace

void CSoakBilling::Taken(uint32_t Address, uint32_t Msn)
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    m_Taken.insert(MessageKey(Address, Msn));
}

void CSoakBilling::Unsure()
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    ++m_Unsure;
}

void CSoakBilling::Received(const BdiRecord& Record)
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    ++m_Records;
    // A repeated sequence number is counted here and goes no further; otherwise the same record
    // would also raise its message's count and be reported as doubled twice.
    if (!m_Seqs.insert(Record.SequenceNum).second) {
        ++m_RepeatedSeqs;
        return;
    }
    // Refused messages have no sequence number of their own: only their records' count.
    if (Record.Activity == uint32_t(BdiActivity::ActForwardMsgClosed)) return;
    const std::string Kind =
        std::to_string(Record.Activity) + " " + Text(Record.EventP(), Record.EventLen);
    ++m_ByMessage[{Text(Record.MsgP(), Record.MsgLen), Kind}];
}

CSoakBilling::Figures CSoakBilling::Check() const
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    Figures F;
    F.Taken = m_Taken.size();
    F.Unsure = m_Unsure;
    F.Records = m_Records;
    F.Doubled = m_RepeatedSeqs;
    // The trailing space ends the number, so that an activity 5 would not also match a kind
    // starting with "52 ".
    const std::string Accepted =
        std::to_string(uint32_t(BdiActivity::ActForwardMessageAccepted)) + " ";
    std::set<std::string> AcceptedKeys;
    size_t Doubles = MaxKeySamples, Losses = MaxKeySamples, Unknowns = MaxKeySamples;
    for (const auto& [MessageAndKind, Count] : m_ByMessage) {
        if (Count > 1) {
            // The first record is the rightful one: a count of 3 adds 2.
            F.Doubled += Count - 1;
            Sample(F.Samples, "doubled " + MessageAndKind.first + " " + MessageAndKind.second,
                   Doubles);
        }
        if (MessageAndKind.second.compare(0, Accepted.size(), Accepted) == 0)
            AcceptedKeys.insert(MessageAndKind.first);
    }
    uint64_t Unnamed = 0;
    for (const std::string& Key : AcceptedKeys)
        if (!m_Taken.count(Key)) {
            ++Unnamed;
            Sample(F.Samples, "not taken " + Key, Unknowns);
        }
    for (const std::string& Key : m_Taken)
        if (!AcceptedKeys.count(Key)) {
            ++F.Lost;
            Sample(F.Samples, "lost " + Key, Losses);
        }
    // Each unsure submit excuses one unnamed key: 5 unnamed with 3 unsure leave 2. The comparison
    // keeps the unsigned subtraction from wrapping when there are more unsure submits than unnamed
    // keys.
    F.Unknown = Unnamed > m_Unsure ? Unnamed - m_Unsure : 0;
    return F;
}

void SoakReceiveRecords(const CBdiRecordSet& Set, CSoakBilling& Billing)
{
    for (uint32_t i = 0; i < Set.Count(); ++i)
        Billing.Received(*Set.RecordP(i));
}
