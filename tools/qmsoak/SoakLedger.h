// CSoakLedger: every transaction the soak starts, by its id, with how it ended. A transaction
// must end exactly once, with success or one of the codes listed for its interface (what the
// faults and the load can cause); the ledger counts the ends by interface and code, and every
// end that breaks the rule.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

enum class SoakIface : uint8_t
{
    Ssi,
    Cmi,
    Dpi,
    Sdi,
    Sqi,
    Bdi,
};
constexpr size_t SoakIfaceCount = 6;

// "ssi", "cmi", ...
const char* SoakIfaceName(SoakIface Iface);

class CSoakLedger
{
public:
    using CodeSets = std::array<std::set<uint32_t>, SoakIfaceCount>;

    // Besides success, an end may carry a code of Common or of its interface's set.
    CSoakLedger(std::set<uint32_t> Common, CodeSets OfIface);

    // A new transaction of Iface; its id. Any thread.
    uint64_t Begin(SoakIface Iface);
    // The end of transaction Id with Code. Any thread.
    void End(uint64_t Id, uint32_t Code);
    // Transactions begun and not yet ended.
    uint64_t Open() const;

    struct Figures
    {
        std::array<uint64_t, SoakIfaceCount> Begun{};
        // Ends by interface and code.
        std::map<std::pair<SoakIface, uint32_t>, uint64_t> Ends;
        // Second and later ends of one transaction, ends of ids never begun, ends with a code
        // not listed, transactions without an end.
        uint64_t Doubled = 0;
        uint64_t Unknown = 0;
        uint64_t Unlisted = 0;
        uint64_t Open = 0;
        // The first few unlisted ends, for the report.
        std::vector<std::pair<SoakIface, uint32_t>> UnlistedSamples;
    };
    Figures Tally() const;

private:
    struct Entry
    {
        SoakIface Iface;
        uint32_t Ends;
    };

    const std::set<uint32_t> m_Common;
    const CodeSets m_OfIface;
    mutable std::mutex m_Lock;
    std::vector<Entry> m_Entries;
    Figures m_Figures;
    uint64_t m_Open = 0;
};
