// The pools' snapshot as a JSON value, for the texts that carry it (not installed).
#pragma once

#include "Qmf/QmfPoolStats.h"

#include <nlohmann/json.hpp>

nlohmann::ordered_json QmfPoolStatsValue(const std::vector<QmfPoolStats>& Pools);
