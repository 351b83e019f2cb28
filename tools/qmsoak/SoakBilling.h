// CSoakBilling: the messages the soak submitted and the billing records it collected, matched at
// the end. A message is known by the key the server gave it ("<address>.<msn>", the text its
// billing records carry); a submit that ended without an answer (a time-out, a lost session)
// may or may not have been taken, so it may account for one record set the soak cannot name.
#pragma once

#include "Interface/BdiRecord.h"
#include "Interface/CBdiRecordSet.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CSoakBilling
{
public:
    // A submit answered with Key; any thread.
    void Taken(uint32_t Address, uint32_t Msn);
    // A submit that ended without telling whether it was taken.
    void Unsure();
    // A record a collector received; any thread.
    void Received(const BdiRecord& Record);

    struct Figures
    {
        uint64_t Taken = 0;
        uint64_t Unsure = 0;
        uint64_t Records = 0;
        // Taken messages without their "accepted" record; records of one message, activity and
        // kind received more than once (by sequence number, or as two records); "accepted"
        // records of messages the soak cannot name, beyond the unsure submits.
        uint64_t Lost = 0;
        uint64_t Doubled = 0;
        uint64_t Unknown = 0;
        // The first few keys of each, for the report.
        std::vector<std::string> Samples;
    };
    Figures Check() const;

private:
    mutable std::mutex m_Lock;
    std::set<std::string> m_Taken;
    uint64_t m_Unsure = 0;
    uint64_t m_Records = 0;
    uint64_t m_RepeatedSeqs = 0;
    std::set<uint64_t> m_Seqs;
    // Records by message key, activity and kind.
    std::map<std::pair<std::string, std::string>, uint64_t> m_ByMessage;
};

// Hands every record of Set to Billing.
void SoakReceiveRecords(const CBdiRecordSet& Set, CSoakBilling& Billing);
