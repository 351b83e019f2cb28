// Provisioning records as qmcli shows and reads them, from their descriptions (Interface/
// DpiFields.h): a record as JSON and as text lines, a record read from a configuration file
// (values named after the fields, nested records as nodes), and one field's value read from the
// command line. Secret fields (account passwords, over-the-air passwords, encryption keys) are
// shown masked unless asked for, and are never read from the command line.
#pragma once

#include "Interface/DpiFields.h"
#include "Qmf/CQmfCfgNode.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Whether Field of Record holds a secret, and the environment variable that gives it
// ("QUILLMOR_DPI_PASSWORD").
bool DpiSecretField(const DpiRecordInfo& Record, const DpiFieldInfo& Field);
std::string DpiSecretEnvName(const DpiFieldInfo& Field);

// The record at RecP (host order) as an object of its fields, by name: numbers (arrays of
// numbers for arrays), texts as strings, bytes as hexadecimal, nested records as arrays of
// objects; reserved bytes are left out, secrets given as "********" (or "" when empty) unless
// ShowSecrets.
nlohmann::json DpiRecordJson(const DpiRecordInfo& Record, const uint8_t* RecP, bool ShowSecrets);
// The JSON of DpiRecordJson as "Field: value" lines in the record's order, with the names of an
// enumeration's value ("Mode: 2 (DevModeType_Deny)"), nested records by index
// ("Zod[2].Spid: 5"); fields, trailing elements and nested records that are all zeros left out.
void DpiPrintRecord(std::ostream& Out, const DpiRecordInfo& Record, const nlohmann::json& Row,
                    const std::string& Prefix = "");
// The record of that name ("DpiDevice"), of those that travel in collections; null for others.
const DpiRecordInfo* DpiRecordNamed(const std::string& Name);

// The values of Node set into the record at RecP: each value names a field (an array's element
// by its index), each child node a nested record's element. Throws CCliError naming the field
// for an unknown name, an index beyond the field, a value of the wrong type or out of range.
void DpiRecordFromCfg(CQmfCfgNode& Node, const DpiRecordInfo& Record, uint8_t* RecP);

// The record at RecP as values of Node, the form DpiRecordFromCfg reads: every number, text and
// byte field (array elements and nested records only where they are not zero); secrets only
// WithSecrets.
void DpiRecordToCfg(CQmfCfgNode& Node, const DpiRecordInfo& Record, const uint8_t* RecP,
                    bool WithSecrets);

// The bytes that Text gives Field of Record (all of the field's bytes, host order): a number (or
// the names of its enumeration, see DpiFieldNames.h), a list of numbers separated by commas for
// an array (the rest cleared), a text, or hexadecimal digits for bytes; empty when Text does not
// fit the field. What the value must look like in DpiFieldExpects.
std::optional<std::vector<uint8_t>>
DpiParseField(const DpiRecordInfo& Record, const DpiFieldInfo& Field, const std::string& Text);
std::string DpiFieldExpects(const DpiRecordInfo& Record, const DpiFieldInfo& Field);
