// Each provisioning operation's action, from the interface's request table.
#include "qmsim/services/dpi/SimDpiOperations.h"

#include "Interface/DpiRequests.h"
#include "Qmf/QmfAssert.h"

#include <map>
#include <string>
#include <string_view>

namespace {

// Turns the interface's request table into a map from PDU id to the operation that serves it.
// Plain derives an action and a table from a request's name and the kinds of its argument and
// answer. Where the name does not fit that pattern, an entry of kSpecials gives the action, table
// and condition instead. Resolve combines the two and insists on a table, and SimDpiOperationOf
// builds the map at its first call and looks ids up in it.
enum class ArgKind : uint8_t
{
    None,
    Value,
    Text,
    Rows,
};

// One row of DPI_REQUESTS as data.
struct RequestRow
{
    uint32_t ID;
    const char* NameP;
    // Requests with one and with two values are both Value, so this alone does not tell
    // DelGroupList from a delete by a single key.
    ArgKind Arg;
    // The record of the collection it sends, and of the one its answer carries (null: none).
    const DpiRecordInfo* InP;
    const DpiRecordInfo* OutP;
    // Needed beside OutP, which is null both for an answer that is a number and for one that
    // carries nothing.
    bool Count;
};

// Each ARG macro supplies two initialisers, Arg and InP, and each OUT macro supplies OutP and
// Count, so they must follow the field order of RequestRow. The table's column is pasted onto the
// prefix: Cltn(DpiDevice) as an argument becomes ArgKind::Rows, &DpiDevice::Layout.
#define SIM_DPI_ARG_None ArgKind::None, nullptr
#define SIM_DPI_ARG_Keys ArgKind::None, nullptr
#define SIM_DPI_ARG_U32(Name) ArgKind::Value, nullptr
#define SIM_DPI_ARG_TwoU32(A, B) ArgKind::Value, nullptr
#define SIM_DPI_ARG_Text(Name) ArgKind::Text, nullptr
#define SIM_DPI_ARG_Cltn(T) ArgKind::Rows, &T::Layout
#define SIM_DPI_OUT_None nullptr, false
#define SIM_DPI_OUT_Count nullptr, true
#define SIM_DPI_OUT_Cltn(T) &T::Layout, false
#define SIM_DPI_REQUEST_ROW(Op, ID, Request, Arg, Out)                                             \
    {ID, #Op, SIM_DPI_ARG_##Arg, SIM_DPI_OUT_##Out},
constexpr RequestRow kRequests[] = {DPI_REQUESTS(SIM_DPI_REQUEST_ROW)};
#undef SIM_DPI_REQUEST_ROW

// The operations that are not the plain shape of their kind.
struct Special
{
    const char* NameP;
    SimDpiAction Action;
    const char* SubjectP;
    // Null means no condition: a list then takes all rows and a GetOne goes by the table's key.
    const char* WhereP;
};

// Goes through the table that the store's rules refill with each plan written, because a plan's
// regions are not a column of their own.
constexpr const char* InRegion =
    "ServicePlanId IN (SELECT Plan FROM service_plan_region WHERE Region = ?1)";

// Names are compared whole with those of DPI_REQUESTS; an entry that matches none has no effect. A
// ?1 in the condition is what makes the request's argument get bound, so "Type = 0" lists the
// aliases of all devices and "Type = 0 AND IdKey = ?1" those of one.
constexpr Special kSpecials[] = {
    {"GetGroupListForAcct", SimDpiAction::List, "Group", "AccountID = ?1"},
    {"GetGroupKeyListForAcct", SimDpiAction::Keys, "Group", "AccountID = ?1"},
    {"GetNumGroupsForAcct", SimDpiAction::Count, "Group", "AccountID = ?1"},
    {"GetDeviceKeyListForAcct", SimDpiAction::Keys, "Device", "AcctKey = ?1"},
    {"GetNumDevicesForAcct", SimDpiAction::Count, "Device", "AcctKey = ?1"},
    {"GetDeviceAliasList", SimDpiAction::List, "Alias", "Type = 0"},
    {"GetIsaAliasList", SimDpiAction::List, "Alias", "Type = 1"},
    {"GetGroupAliasList", SimDpiAction::List, "Alias", "Type = 2"},
    {"GetAliasListForDevice", SimDpiAction::List, "Alias", "Type = 0 AND IdKey = ?1"},
    {"GetAliasListForIsa", SimDpiAction::List, "Alias", "Type = 1 AND IdKey = ?1"},
    {"GetAliasListForGroup", SimDpiAction::List, "Alias", "Type = 2 AND IdKey = ?1"},
    {"GetServicePlanListForRegion", SimDpiAction::List, "ServicePlan", InRegion},
    {"GetServicePlanKeyListForRegion", SimDpiAction::Keys, "ServicePlan", InRegion},
    {"GetGroupDeviceList", SimDpiAction::List, "GroupList", "GroupID = ?1"},
    {"GetDeviceGroupList", SimDpiAction::List, "GroupList", "PAddr = ?1"},
    {"GetPublicCanGroupList", SimDpiAction::List, "CanGroup", "(Flags & 1) != 0"},
    {"GetDevices", SimDpiAction::List, "Device", nullptr},
    {"GetAlias", SimDpiAction::GetOne, "Alias", "AliasId = ?1"},
    {"GetDeviceFromLName", SimDpiAction::FindText, "Device", "LastName = ?1"},
    {"GetDeviceFromSerial", SimDpiAction::FindText, "Device", "SerialNum = ?1"},
    {"GetGroupFromName", SimDpiAction::FindText, "Group", "Name = ?1"},
    {"DelAlias", SimDpiAction::Del, "Alias", nullptr},
    {"DelGroupList", SimDpiAction::DelMember, "GroupList", nullptr},
    {"SwapDevices", SimDpiAction::Swap, "Device", nullptr},
    {"ResetDevice", SimDpiAction::ResetDevice, "Device", nullptr},
    {"ResetDeviceCursor", SimDpiAction::ResetCursor, "Device", nullptr},
    {"ResetDeviceForAcctCursor", SimDpiAction::ResetAcctCursor, "Device", nullptr},
    {"GetNextDeviceList", SimDpiAction::Next, "Device", nullptr},
    {"GetPrevDeviceList", SimDpiAction::Prev, "Device", nullptr},
    {"GetNextDeviceForAcctList", SimDpiAction::NextForAcct, "Device", nullptr},
    {"GetPrevDeviceForAcctList", SimDpiAction::PrevForAcct, "Device", nullptr},
};

bool IsKeyRecord(const DpiRecordInfo* RecordP)
{
    // Answers of these two records are built by AsKeys from the full rows; neither is a table's
    // own record.
    return RecordP == &DpiU32Key::Layout || RecordP == &DpiU32AndNameKey::Layout;
}

// Name without Prefix and Suffix, or empty when it does not have them.
std::string_view Between(std::string_view Name, std::string_view Prefix, std::string_view Suffix)
{
    // The length test comes first, so prefix and suffix cannot overlap and the suffix position
    // cannot wrap below 0. "GetDeviceKeyList" between "Get" and "KeyList" gives "Device".
    if (Name.size() < Prefix.size() + Suffix.size() || Name.substr(0, Prefix.size()) != Prefix ||
        Name.substr(Name.size() - Suffix.size()) != Suffix)
        return {};
    return Name.substr(Prefix.size(), Name.size() - Prefix.size() - Suffix.size());
}

// The plain shape of a row: its action and table, or no table.
SimDpiOperation Plain(const RequestRow& Row)
{
    // The order of the tests matters. Counts have no OutP either, so they are taken before the
    // branch that reads a missing OutP as a delete, and key records are taken before the record's
    // own table is looked for.
    SimDpiOperation Op;
    const std::string_view Name = Row.NameP;
    auto Take = [&](SimDpiAction Action, const SimDpiTable* TableP) {
        Op.Action = Action;
        Op.TableP = TableP;
    };
    if (Row.Arg == ArgKind::Rows) {
        // The table comes from the record sent, not from the name; the name only chooses between
        // Add and Put.
        Take(Name.substr(0, 3) == "Add" ? SimDpiAction::Add : SimDpiAction::Put,
             SimDpiTableOf(*Row.InP));
        // A collection sent under any other name fits no plain shape and needs an entry in
        // kSpecials.
        if (Name.substr(0, 3) != "Add" && Name.substr(0, 3) != "Put") Op.TableP = nullptr;
    } else if (Row.Count)
        Take(SimDpiAction::Count, SimDpiTableNamed(Between(Name, "GetNum", "s")));
    else if (!Row.OutP)
        Take(SimDpiAction::Del, SimDpiTableNamed(Between(Name, "Del", "")));
    else if (IsKeyRecord(Row.OutP))
        Take(SimDpiAction::Keys, SimDpiTableNamed(Between(Name, "Get", "KeyList")));
    else if (const SimDpiTable* TableP = SimDpiTableOf(*Row.OutP)) {
        const std::string_view Subject = TableP->Subject();
        // With "Device" as the subject, "GetDevice" with a value is GetOne and "GetDeviceList"
        // without an argument is List. "GetDeviceGroupList" carries another record and matches
        // neither, so no table is set here.
        if (Row.Arg == ArgKind::Value && Between(Name, "Get", "") == Subject)
            Take(SimDpiAction::GetOne, TableP);
        else if (Row.Arg == ArgKind::None && Between(Name, "Get", "List") == Subject)
            Take(SimDpiAction::List, TableP);
    }
    return Op;
}

SimDpiOperation Resolve(const RequestRow& Row)
{
    SimDpiOperation Op = Plain(Row);
    for (const Special& S : kSpecials)
        if (std::string_view(S.NameP) == Row.NameP)
            Op = {0, nullptr, S.Action, SimDpiTableNamed(S.SubjectP), nullptr, S.WhereP};
    // Filled in after the loop, because a special entry replaces the whole operation and leaves
    // these three empty.
    Op.ID = Row.ID;
    Op.NameP = Row.NameP;
    Op.OutP = Row.OutP;
    // A request that fits no plain shape and has no special entry stops here. As the map is built
    // in one go, the first lookup of any id shows it.
    QMF_ASSERT(Op.TableP);
    return Op;
}

} // namespace

const SimDpiOperation* SimDpiOperationOf(uint32_t PduID)
{
    // Built once, under the language's guarantee for local statics, and not changed afterwards, so
    // the pointers handed out stay valid until the program ends.
    static const std::map<uint32_t, SimDpiOperation> Operations = [] {
        std::map<uint32_t, SimDpiOperation> Out;
        for (const RequestRow& Row : kRequests)
            Out.emplace(Row.ID, Resolve(Row));
        return Out;
    }();
    auto It = Operations.find(PduID);
    // Null tells the caller that no operation has this id.
    return It == Operations.end() ? nullptr : &It->second;
}
