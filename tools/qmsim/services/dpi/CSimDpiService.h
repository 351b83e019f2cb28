// CSimDpiService: the provisioning interface of the simulated system, one per simulator, shared
// by every port. Its database is dpi/provisioning.db in the data directory (owner only, SQLite,
// write-ahead log with synchronous NORMAL), made on first start with a small example population
// (see SimDpiSeed.cpp): accounts 1 and 2, HIX 1, scan group 1, regions 1 and 2, service plan 1
// (both regions), public canned group 1, devices 3001 to 3004 (3004 in stand-by, the others
// granted), group 6001 with members 3001 and 3002, and the aliases "dispatch-1" (device 3001,
// primary) and "nightshift" (group 6001). The messaging service reads the same devices
// (CSimCmiProvisioned), so a device provisioned here can be sent messages at once.
//
// Where the interface leaves the server's behaviour open, this service does the following.
//
// Rows and versions
// - Every table is keyed as its records are (SimDpiTables.cpp); aliases without regard to case.
// - A record's first word is the row's version: an add stores 1 whatever it carries, a put must
//   carry the version stored (RowStale otherwise) and stores the next; a swap or reset of a
//   device stores the next too. Clients read a row before they put it.
// - An add or put of a collection of several rows is one change: the first refused row refuses
//   it all, and nothing of it is kept. An add of a key that exists is RowExists; a put, delete,
//   reset or swap of one that does not, RowNotFound (also a get by key or by text that finds no
//   row). Lists, key lists and pages that find nothing are answered with an empty collection.
//
// Related and dependent objects
// - A device needs its account (RelAccountDne) and, when not 0, its HIX, scan group, service plan
//   and canned group (RelHixDne, RelScanGroupDne, RelServicePlanDne, RelCanGroupDne); PAddr 0 is
//   InvalidReFLEXAddress. A group needs, when not 0, its account, HIX, service plan and key
//   (DepKeyDne); IS address 0 is InvalidReFLEXAddress. A device alias needs its device
//   (RelDeviceDne), a group alias its group (RelGroupDne); IS-address aliases need nothing. One
//   object has at most one primary alias (PrimaryAliasExists). Status groups and group custom
//   responses need their group, device encryption entries their device, memberships both.
// - Service plan 0, region 0 and canned group 0 are refused (ZeroSvcPlanIdNotAllowed,
//   ZeroRegionIdNotAllowed, ZeroCanGroupIdNotAllowed); a plan's non-zero regions must exist
//   (InvalidRegionFound) and appear once (DuplicateRegionFound).
// - Deleting: an account, HIX, scan group, service plan or canned group that devices name is
//   DepDeviceExists, one that groups name DepGroupExists; a region of a plan DepServicePlanExists;
//   a key of a group DepGroupExists; a group with members DepDeviceExists, with aliases
//   DepAliasExists; a device not in stand-by DevNotInStandBy, one with aliases DepAliasExists.
//   A deleted device takes its memberships and encryption entry with it, a deleted group its
//   status group and custom responses.
//
// Devices
// - ResetDevice puts the device in stand-by (mode and state), its programming idle and its
//   message sequence numbers at 0. SwapDevices exchanges everything but the two addresses;
//   aliases and memberships stay with their address.
// - Each session has its own device cursor and account cursor, from the start after a reset and
//   at first. Next gives up to Count devices after the cursor and moves it past them, Prev up to
//   Count before it (in address order) and moves it before them. The account cursor needs a
//   ResetDeviceForAcctCursor of an existing account (RowNotFound otherwise, and for its pages
//   before one).
// - GetDeviceFromLName, GetDeviceFromSerial and GetGroupFromName answer every row of that text,
//   compared without regard to case, in key order.
// - An answer carries at most MaxAnswerBytes of rows: longer lists and pages stop there.
//
// Unknown identifiers and answers sent as requests are TransactionNotSupported; a request
// whose PDU could not be allocated, or whose data was dropped, MemAllocFail; a collection whose
// count exceeds its data OdaCorrupt; a database failure TableFull (logged). Never answered:
// IndexChange, WrongAccount, the device message and key states (DevFMsgsNotComplete,
// DevRMsgsNotComplete, DevFRspNotComplete, DevNotSetToDelete, DepDevKeyFull, DevKeyActiveProg),
// DepGroupDne and ValueTooLong (texts are as long as their fields).
#pragma once

#include "Interface/TDpiCltn.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/TQmfRef.h"
#include "qmsim/CSimService.h"
#include "qmsim/services/dpi/CSimDpiStore.h"
#include "qmsim/services/dpi/SimDpiOperations.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class CSimDpiService : public CSimServiceState
{
public:
    static constexpr const char* DirNameP = "dpi";
    static constexpr const char* FileNameP = "provisioning.db";
    static constexpr uint32_t MaxAnswerBytes = 16u << 20;
    // Bytes of a collection's data before its first record.
    static constexpr uint32_t CltnHead = TDpiCltn<DpiAccount>::HeadSize;

    // The database's path in a data directory.
    static std::string PathIn(const std::string& DataDir);

    // Throws std::runtime_error when the database cannot be opened or made.
    explicit CSimDpiService(const SimServiceContext& Context);

    bool Answer(CKitSession& Session, CTriPdu& Request, CTriRspTx& Responder) override;
    void Ended(CKitSession& Session) override;

private:
    // A session's cursors: the last address before them (-1: the start).
    struct Cursors
    {
        int64_t Device = -1;
        int64_t ForAcct = -1;
        std::optional<uint32_t> Account;
    };
    // What an operation answers: a result, or rows of its record.
    struct Outcome
    {
        uint32_t Result = 0;
        bool HasRows = false;
        uint32_t Rows = 0;
        std::vector<uint8_t> Images;
    };

    Outcome Serve(const SimDpiOperation& Op, CTriPdu& Request, CKitSession& Session);
    // The actions (CSimDpiServiceActions.cpp).
    Outcome Read(const SimDpiOperation& Op, CTriPdu& Request);
    Outcome Change(const SimDpiOperation& Op, CTriPdu& Request);
    Outcome Page(const SimDpiOperation& Op, CTriPdu& Request, Cursors& C);
    // The request's collection as rows in host order; false when it does not hold its count.
    static bool RowsOf(const CTriPdu& Request, const DpiRecordInfo& Record, SimDpiRows* RowsP);
    // The images of a table's rows as key records.
    static std::vector<uint8_t> AsKeys(const SimDpiTable& Table, const DpiRecordInfo& Keys,
                                       const std::vector<uint8_t>& Images);
    uint32_t RowLimit(const DpiRecordInfo& Record) const { return MaxAnswerBytes / Record.Size; }
    void Respond(CKitSession& Session, CTriRspTx& Rsp, const Outcome& Out);

    CSimulator& m_Sim;
    TQmfRef<CQmfPool> m_PoolP;
    CSimDpiStore m_Store;
    std::map<CKitSession*, Cursors> m_Cursors;
};
