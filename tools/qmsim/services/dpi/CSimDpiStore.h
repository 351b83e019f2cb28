// CSimDpiStore: the provisioning database of the simulated system, one SQLite file, with the
// rows of every table (SimDpiTables.h) and the rules that keep them consistent. Every change
// runs in one transaction: a refused row leaves nothing of the change behind.
//
// A record's first word is the row's version: an add stores 1, every put or change of the row
// the next; a put must carry the version stored (RowStale otherwise).
#pragma once

#include "qmsim/CSimDb.h"
#include "qmsim/services/dpi/SimDpiTables.h"

#include <cstdint>
#include <string>
#include <vector>

// The device values the rules and a reset use (DpiDevModeType, DpiDevStateType, DpiDevOtapType).
constexpr uint8_t SimDpiModeStandBy = 1;
constexpr uint8_t SimDpiStateStandBy = 3;
constexpr uint8_t SimDpiOtapIdle = 0;

// Rows in host order, one record after the other.
using SimDpiRows = std::vector<uint8_t>;

class CSimDpiStore
{
public:
    // Opens (or makes) the database at Path; WAL journal, synchronous NORMAL. Throws
    // std::runtime_error when it cannot.
    explicit CSimDpiStore(const std::string& Path);

    // Whether no table has a row (a new database).
    bool Empty();

    // The images (wire order) of Table's rows that match Where (text of the program's own,
    // parameters ?1, ?2, ... bound to Args; null: every row), in key order (descending with
    // Desc), at most Limit, appended to *OutP; their number.
    uint32_t Select(const SimDpiTable& Table, const char* WhereP,
                    const std::vector<SimDpiValue>& Args, uint32_t Limit, bool Desc,
                    std::vector<uint8_t>* OutP);
    uint32_t Count(const SimDpiTable& Table, const char* WhereP,
                   const std::vector<SimDpiValue>& Args);

    // Each a transaction; 0 or the database's refusal.
    uint32_t Add(const SimDpiTable& Table, const SimDpiRows& Rows);
    uint32_t Put(const SimDpiTable& Table, const SimDpiRows& Rows);
    uint32_t Del(const SimDpiTable& Table, const std::vector<SimDpiValue>& Key);
    // The two devices exchange everything but their addresses.
    uint32_t Swap(uint32_t PAddrA, uint32_t PAddrB);
    // The device back in stand-by, its programming idle and its sequence numbers at 0.
    uint32_t ResetDevice(uint32_t PAddr);

    CSimDb& Db() { return m_Db; }

private:
    // The stored row of Key in host order into *RowP; false when there is none.
    bool Find(const SimDpiTable& Table, const std::vector<SimDpiValue>& Key,
              std::vector<uint8_t>* RowP);
    std::vector<SimDpiValue> KeyOf(const SimDpiTable& Table, const uint8_t* RowP) const;
    // Writes the row (host order) as a new row, or over the stored one.
    void Write(const SimDpiTable& Table, const uint8_t* RowP, bool Replace);
    uint32_t WriteRow(const SimDpiTable& Table, uint8_t* RowP, bool Add);
    bool Exists(const SimDpiTable& Table, const char* WhereP, const std::vector<SimDpiValue>& Args)
    {
        return Count(Table, WhereP, Args) != 0;
    }
    bool Exists(const char* SubjectP, uint32_t Key);

    // The rules (CSimDpiStoreRules.cpp): what a row needs before it is written, what stops a
    // row from going, and what follows a write or a delete.
    uint32_t CheckWrite(const SimDpiTable& Table, const uint8_t* RowP);
    uint32_t CheckDelete(const SimDpiTable& Table, const uint8_t* RowP);
    void AfterWrite(const SimDpiTable& Table, const uint8_t* RowP);
    void AfterDelete(const SimDpiTable& Table, const uint8_t* RowP);

    CSimDb m_Db;
};
