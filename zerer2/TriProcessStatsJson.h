// The process snapshot as a JSON value, for the texts that carry it with more beside it (not
// installed).
#pragma once

#include "ZerER/TriProcessStats.h"

#include <nlohmann/json.hpp>

nlohmann::ordered_json TriProcessStatsValue(const TriProcessStats& Stats);

// The text of a snapshot's value: pool names that are not UTF-8 are written with replacements.
std::string TriStatsText(const nlohmann::ordered_json& Value);
