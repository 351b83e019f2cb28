// How system status values read as JSON and text (alarms and their keys, module events), and how
// alarm keys and levels are read from the command line.
#pragma once

#include "Tavrin/ModuleType.h"
#include "Tavrin/SsiAlarmData.h"
#include "Tavrin/SsiEnumerations.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The key's members of an alarm's JSON object: key (its 12-digit text key, or null when module
// or location do not fit in two digits), code, hex, name, module and location.
nlohmann::json SsiKeyJson(const Tavrin::QuillmorDotNet::AlarmKey& Key);
// The key's members with level, count, created and changed.
nlohmann::json SsiAlarmJson(const Tavrin::QuillmorDotNet::SsiAlarmData& Alarm);
// "0x80000001 Gateway/3" from a key's JSON members.
std::string SsiKeyText(const nlohmann::json& Key);
// "800000010903  0x80000001  Gateway/3  Critical  x2  created 2024-05-01 14:00:00  changed ...",
// with local times, from an alarm's JSON object.
std::string SsiAlarmText(const nlohmann::json& Alarm);

// A level by name (case ignored) or number; empty otherwise.
std::optional<Tavrin::QuillmorDotNet::SsiAlarmLevel> SsiParseLevel(const std::string& Text);
// The numbers of the levels: "0 to 5".
std::string SsiLevelNumbers();
// An alarm key from its 12-digit text key, or from code, module (name or number) and location;
// empty when they do not read.
std::optional<Tavrin::QuillmorDotNet::AlarmKey> SsiParseKey(const std::vector<std::string>& Parts);
