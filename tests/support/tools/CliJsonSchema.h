// qmcli's JSON documents checked against the schema that docs/cli-json.md describes
// (docs/cli-json.schema.json).
#pragma once

#include <nlohmann/json.hpp>

// Fails the test, naming each place that does not follow the schema, unless Doc follows it.
void ExpectCliJson(const nlohmann::json& Doc);
