// The task's snapshot as a JSON value, for the texts that carry it (not installed).
#pragma once

#include "ZerER/TriTaskStats.h"

#include <nlohmann/json.hpp>

nlohmann::ordered_json TriTaskStatsValue(const TriTaskStats& Stats);
