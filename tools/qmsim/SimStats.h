// The simulator's statistics: the process snapshot of the library (task, pools, descriptors,
// memory) with the figures of what each interface served, under "Interfaces".
#pragma once

#include <string>

class CSimulator;

// One line of JSON: TriProcessStatsJson's object with "Interfaces" added, one member per
// interface ("cmi": {"Connections", "Sessions", "Requests", "Faults", "TxQueueFull", "BytesIn",
// "BytesOut"}). Any thread but the transport's, while the simulator serves.
std::string SimStatsJson(const CSimulator& Sim);
