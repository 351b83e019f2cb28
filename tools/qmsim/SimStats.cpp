// The simulator's statistics: the library's process snapshot and the servers' figures, taken
// on the transport thread.
#include "qmsim/SimStats.h"

#include "ZerER/TriStart.h"
#include "qmsim/CSimService.h"
#include "qmsim/CSimulator.h"
#include "zerer2/TriProcessStatsJson.h"

#include <vector>

std::string SimStatsJson(const CSimulator& Sim)
{
    std::vector<KitFigures> Figures;
    // The lambda fills a local vector by reference, and the code below reads it, so this relies on
    // the call returning after the lambda has run.
    Tri_RunOnTask([&] {
        for (const CSimService* ServiceP : SimServices())
            Figures.push_back(Sim.FiguresOf(*ServiceP));
    });
    nlohmann::ordered_json Doc = TriProcessStatsValue(Tri_ProcessStats());
    nlohmann::ordered_json& Interfaces = Doc["Interfaces"] = nlohmann::ordered_json::object();
    for (size_t I = 0; I < Figures.size(); ++I) {
        const KitFigures& F = Figures[I];
        Interfaces[SimServices()[I]->NameP()] = {
            {"Connections", F.Connections}, {"Sessions", F.Sessions},
            {"Requests", F.Requests},       {"Faults", F.Faults},
            {"TxQueueFull", F.TxQueueFull}, {"BytesIn", F.BytesIn},
            {"BytesOut", F.BytesOut}};
    }
    return TriStatsText(Doc);
}
