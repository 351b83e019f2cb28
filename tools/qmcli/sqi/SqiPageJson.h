// A queue statistics page as qmcli shows it: its tallies that are not zero, as JSON, summed
// over hours, and as the rows of a table.
#pragma once

#include "Tavrin/SqiPage.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <ostream>

// {"messages": {kind: tally}, "forward": {channel: tally}, "reverse": {channel: tally},
// "queueTime", "procTime"}, each tally with only its counts that are not zero, and members
// without any left out.
nlohmann::json SqiPageJson(const Tavrin::QuillmorDotNet::SqiPage& Page);
// Adds Page's counts to Sum's (both in the form of SqiPageJson).
void SqiAddPage(nlohmann::json& Sum, const nlohmann::json& Page);
// {"key", "week", "hourOfWeek"} of an hour key.
nlohmann::json SqiHourJson(uint32_t Key);
// The pages of Doc["pages"] as a table: their hour (when they have one), subzone, and each
// message kind's counts and hold times.
void SqiPrintPages(std::ostream& Out, const nlohmann::json& Doc);
