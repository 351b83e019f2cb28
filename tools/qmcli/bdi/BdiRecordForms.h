// A billing record as qmcli shows it: its JSON form (docs/cli-json.md), and from that a CSV row
// and a row of the text table, with their headers. The columns are one table.
#pragma once

#include "Tavrin/BdiRecordSet.h"

#include <nlohmann/json.hpp>

#include <string>

nlohmann::json BdiRecordJson(const Tavrin::QuillmorDotNet::BdiRec& Rec);

// The header line and a record's line of CSV (RFC 4180 quoting), without the line end.
std::string BdiCsvHeader();
std::string BdiCsvRow(const nlohmann::json& Record);

// The header and a record's row of the text table: the columns people read first.
std::string BdiTableHeader();
std::string BdiTableRow(const nlohmann::json& Record);
