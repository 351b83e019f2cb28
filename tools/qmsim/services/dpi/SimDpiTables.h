// The tables of the provisioning database: one per record type, keyed by the record's key
// fields, with the columns the dependency rules and lookups need, and the record's image (its
// wire bytes). Every name comes from the record's layout (DpiRecords.h), so a column is its
// field's name; the schema is made from this table alone.
#pragma once

#include "Interface/DpiRecords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// A column's value: a number, or a field's text.
using SimDpiValue = std::variant<int64_t, std::string>;

struct SimDpiTable
{
    const DpiRecordInfo* RecordP;
    const char* NameP;
    // The key fields, then the further columns.
    std::vector<const DpiFieldInfo*> Keys;
    std::vector<const DpiFieldInfo*> Columns;
    // The further columns that have an index.
    std::vector<const DpiFieldInfo*> Indexed;

    // The record's name without "Dpi" ("Device"): what operations' names call it.
    std::string_view Subject() const { return std::string_view(RecordP->NameP).substr(3); }
    // "key1, key2, col1, ...": the key and further columns in order.
    const std::string& ColumnList() const { return m_ColumnList; }
    // "key1 = ?1 AND key2 = ?2".
    const std::string& KeyMatch() const { return m_KeyMatch; }
    // The CREATE TABLE statement and its indexes.
    std::string Schema() const;

    // Made once with the table.
    std::string m_ColumnList;
    std::string m_KeyMatch;
};

// Every table, in the order of DPI_RECORDS (the key records have none).
// The alias table's types of alias (DpiAliasType) that name a device and a group.
constexpr int64_t SimDpiAliasDevice = 0;
constexpr int64_t SimDpiAliasGroup = 2;

const std::vector<SimDpiTable>& SimDpiTables();
// The table of a record, or of a subject ("Device"); null when there is none.
const SimDpiTable* SimDpiTableOf(const DpiRecordInfo& Record);
const SimDpiTable* SimDpiTableNamed(std::string_view Subject);

// The value of Field in a record in host order; a text stops at its first NUL or the field's end.
SimDpiValue SimDpiFieldValue(const DpiFieldInfo& Field, const uint8_t* RecP);
// A 32-bit Net field of a record in host order.
uint32_t SimDpiU32(const DpiRecordInfo& Record, const char* FieldP, const uint8_t* RecP);
void SimDpiSetU32(const DpiRecordInfo& Record, const char* FieldP, uint8_t* RecP, uint32_t Value);
