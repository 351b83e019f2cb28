// The transaction ledger: begins, ends and what breaks the rule of one listed end each.
#include "qmsoak/SoakLedger.h"

namespace {

// Keeps one entry per transaction and judges each end against it. Begin hands out the entry's
// index as the id, and End uses that id to find the interface and the number of ends so far.
// Entries are not removed, so ids stay valid and a late second end is still recognised.
constexpr size_t MaxSamples = 8;

} // namespace

const char* SoakIfaceName(SoakIface Iface)
{
    // The order must follow the enumerators of SoakIface, whose value is the index.
    static const char* const Names[SoakIfaceCount] = {"ssi", "cmi", "dpi", "sdi", "sqi", "bdi"};
    return Names[size_t(Iface)];
}

CSoakLedger::CSoakLedger(std::set<uint32_t> Common, CodeSets OfIface)
    : m_Common(std::move(Common)), m_OfIface(std::move(OfIface))
{
}

uint64_t CSoakLedger::Begin(SoakIface Iface)
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    m_Entries.push_back(Entry{Iface, 0});
    ++m_Figures.Begun[size_t(Iface)];
    ++m_Open;
    return m_Entries.size() - 1;
}

void CSoakLedger::End(uint64_t Id, uint32_t Code)
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    if (Id >= m_Entries.size()) {
        ++m_Figures.Unknown;
        return;
    }
    Entry& E = m_Entries[Id];
    // Only the first end gets past this test, so m_Open drops once per transaction and Ends holds
    // first ends only.
    if (E.Ends++ != 0) {
        ++m_Figures.Doubled;
        return;
    }
    --m_Open;
    ++m_Figures.Ends[{E.Iface, Code}];
    if (Code == 0 || m_Common.count(Code) || m_OfIface[size_t(E.Iface)].count(Code)) return;
    ++m_Figures.Unlisted;
    if (m_Figures.UnlistedSamples.size() < MaxSamples)
        m_Figures.UnlistedSamples.emplace_back(E.Iface, Code);
}

uint64_t CSoakLedger::Open() const
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    return m_Open;
}

CSoakLedger::Figures CSoakLedger::Tally() const
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    Figures F = m_Figures;
    F.Open = m_Open;
    return F;
}
