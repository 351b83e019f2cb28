// The pools' snapshot as JSON.
#include "qmf/QmfPoolStatsJson.h"

// Builds a JSON array with one object per pool, in the order of the snapshot, and QmfPoolStatsJson
// turns that same value into text.
nlohmann::ordered_json QmfPoolStatsValue(const std::vector<QmfPoolStats>& Pools)
{
    // Made an array explicitly, so that an empty snapshot gives [] and not null.
    nlohmann::ordered_json Out = nlohmann::ordered_json::array();
    for (const QmfPoolStats& P : Pools) {
        const CQmfPool::DataSet& D = P.Data;
        // The ordered type keeps the keys as listed here; the plain json type would sort them.
        Out.push_back({{"Name", P.Name},
                       {"Type", P.Type},
                       {"TotalSpace", P.TotalSpace},
                       {"MaxChunk", P.MaxChunk},
                       {"Overhead", P.Overhead},
                       {"Consistent", P.Consistent},
                       {"Free", D.Free},
                       {"Unavail", D.Unavail},
                       {"Used", D.Used},
                       {"Collisions", D.Collisions},
                       {"Mallocs", D.Mallocs},
                       {"MallocFails", D.MallocFails},
                       {"Frees", D.Frees}});
    }
    return Out;
}

// Names are whatever their creators gave: a byte that is not UTF-8 is replaced, not refused.
std::string QmfPoolStatsJson(const std::vector<QmfPoolStats>& Pools)
{
    // The -1 puts the text on one line, and false leaves valid non-ASCII characters as UTF-8
    // without escaping them.
    return QmfPoolStatsValue(Pools).dump(-1, ' ', false,
                                         nlohmann::ordered_json::error_handler_t::replace);
}
