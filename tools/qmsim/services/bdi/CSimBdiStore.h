// CSimBdiStore: the billing records of the simulator, kept in an SQLite database until a
// collector has received them, so that none is lost across a restart. Records are numbered
// from 1 in the order they are added, and a number is never given twice. Every statement is
// prepared once, with its values bound.
#pragma once

#include "Interface/CBdiRecordSetSrc.h"
#include "qmsim/CSimDb.h"

#include <cstdint>
#include <string>
#include <vector>

// A record as the store keeps it: its number and the record to send (Head.SequenceNum is the
// number).
struct SimBdiStored
{
    int64_t Seq = 0;
    BdiRecordSrc Record;
};

// Used on the transport thread only.
class CSimBdiStore
{
public:
    // Opens or makes the database at Path (readable by the owner only). Throws std::runtime_error
    // with the reason when it cannot be used.
    explicit CSimBdiStore(const std::string& Path);

    // Keeps the record under the next number (which it returns, 0 when it could not be kept).
    int64_t Add(const BdiRecordSrc& Record);
    // The first Max records not yet received, in order.
    std::vector<SimBdiStored> Pending(uint32_t Max);
    // The records not yet received.
    uint32_t PendingCount();
    // The records of these numbers were received: they are dropped, in one transaction. False
    // when the database refused.
    bool Received(const std::vector<int64_t>& Seqs);
    // The reason of the last refusal, for the simulator's lines.
    const std::string& LastError() const { return m_LastError; }

private:
    CSimDb m_Db;
    std::string m_LastError;
};
