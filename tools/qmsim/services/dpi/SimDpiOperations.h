// What the simulator does for each provisioning operation, made from the interface's request
// table (DPI_REQUESTS): the action, the table it reads or changes, the record its answer
// carries and the condition on the rows it reads. Operations of one shape (every get by key,
// list, key list, count, add, put and delete) take their table from their record or their
// name; the few that read by another column, or move the cursors, are named in the source.
#pragma once

#include "Interface/DpiRecords.h"
#include "qmsim/services/dpi/SimDpiTables.h"

#include <cstdint>

enum class SimDpiAction : uint8_t
{
    // Reads: the rows that match (one row: RowNotFound without; a text: by that column).
    GetOne,
    FindText,
    List,
    Keys,
    Count,
    // Changes of the rows of the request's collection, or of the row of its key.
    Add,
    Put,
    Del,
    DelMember,
    Swap,
    ResetDevice,
    // The session's device cursors.
    ResetCursor,
    ResetAcctCursor,
    Next,
    Prev,
    NextForAcct,
    PrevForAcct,
};

struct SimDpiOperation
{
    uint32_t ID = 0;
    const char* NameP = nullptr;
    SimDpiAction Action = SimDpiAction::GetOne;
    const SimDpiTable* TableP = nullptr;
    // The record of the answer's rows, or null for an answer without rows.
    const DpiRecordInfo* OutP = nullptr;
    // The condition on the table's rows, ?1 the request's value or text; null: every row.
    const char* WhereP = nullptr;
};

// The operation of a request's identifier, or null. The table is made on first use and stops
// the process (a fault of the program) when an operation of DPI_REQUESTS has no action.
const SimDpiOperation* SimDpiOperationOf(uint32_t PduID);
