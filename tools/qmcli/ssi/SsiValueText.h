// How system status values read as text and JSON (codes, alarms, alarm keys), and how alarm
// keys, levels and module sets are read from the command line.
#pragma once

#include "Tavrin/ModuleType.h"
#include "Tavrin/SsiAlarmData.h"
#include "Tavrin/SsiEnumerations.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The low 32 bits of Value as eight upper-case hexadecimal digits: "0x8000001A".
std::string SsiHex8(int64_t Value);
// "0x80000001 Gateway/3 Critical x2 (created 100, changed 200)".
std::string SsiAlarmText(const Tavrin::QuillmorDotNet::SsiAlarmData& Alarm);
// The key's members of the alarm's JSON object (code, codeHex, module, moduleName, location),
// and the alarm's with its level, count and times besides.
nlohmann::json SsiKeyJson(const Tavrin::QuillmorDotNet::AlarmKey& Key);
nlohmann::json SsiAlarmJson(const Tavrin::QuillmorDotNet::SsiAlarmData& Alarm);

// A level by name (case ignored) or number; empty otherwise.
std::optional<Tavrin::QuillmorDotNet::SsiAlarmLevel> SsiParseLevel(const std::string& Text);
// The numbers of the levels: "0 to 5".
std::string SsiLevelNumbers();
// A module set: "all", "none", a number (0x… for hexadecimal) or module names separated by
// commas; empty for anything else.
std::optional<Tavrin::QuillmorDotNet::ModuleMask> SsiParseModules(const std::string& Text);
// An alarm key from its 12-digit text key, or from code, module (name or number) and location;
// empty when they do not read.
std::optional<Tavrin::QuillmorDotNet::AlarmKey> SsiParseKey(const std::vector<std::string>& Parts);
