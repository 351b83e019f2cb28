// The provisioning database's rules: the related objects a row needs, the dependent objects
// that keep a row from going, and the rows that follow a write or a delete.
#include "qmsim/services/dpi/CSimDpiStore.h"

#include "Interface/DpiResultCodes.h"
#include "Qmf/QmfResultCodes.h"

#include <set>

namespace {

// Decides whether a row may be written or deleted, and keeps the rows that depend on it in step.
// CheckWrite and CheckDelete change nothing and return 0 or the first refusal in a fixed order;
// AfterWrite and AfterDelete then adjust the dependent tables. WriteRow and Del call them before
// and after their own statement in one transaction, so the row and its dependants change together
// or not at all. Rows arrive in host order and are cast to the record type whose Layout their
// table points to.
template <typename T> const T& As(const uint8_t* RowP)
{
    return *reinterpret_cast<const T*>(RowP);
}

// Compares the address of the layout, not its contents. A match is what makes the cast in As<T>
// valid for the table's rows.
template <typename T> bool Is(const SimDpiTable& Table)
{
    return Table.RecordP == &T::Layout;
}

// For records that have a table; SimDpiTableOf's pointer is followed without a test.
const SimDpiTable& TableOf(const DpiRecordInfo& Record)
{
    return *SimDpiTableOf(Record);
}

// The first key of a row; 0 for a text key (aliases, which nothing depends on).
int64_t NumberKey(const SimDpiTable& Table, const uint8_t* RowP)
{
    const SimDpiValue Key = SimDpiFieldValue(*Table.Keys[0], RowP);
    const int64_t* NumberP = std::get_if<int64_t>(&Key);
    return NumberP ? *NumberP : 0;
}

} // namespace

// Runs after WriteRow's existence and version checks, so RowExists, RowNotFound and RowStale come
// before these refusals. A table without a branch here has no conditions of its own.
uint32_t CSimDpiStore::CheckWrite(const SimDpiTable& Table, const uint8_t* RowP)
{
    // A related object named by a non-zero id must exist.
    auto Related = [this](const char* SubjectP, uint32_t Key, uint32_t Refusal) {
        return Key && !Exists(SubjectP, Key) ? Refusal : 0u;
    };
    if (Is<DpiDevice>(Table)) {
        const auto& D = As<DpiDevice>(RowP);
        if (D.DeviceId == 0) return DpiRc::InvalidReFLEXAddress;
        // Asked without Related, so a device's account is compulsory: key 0 passes only if an
        // account 0 is stored. A group's AccountID of 0 means no check.
        if (!Exists("Account", D.AcctKey)) return QmfRc::RelAccountDne;
        // All four lookups run while the list is built; its order decides which refusal is
        // returned when several apply. Hix 0 passes, while Hix 7 without a row 7 gives RelHixDne.
        for (uint32_t Refusal : {Related("Hix", D.Hix, QmfRc::RelHixDne),
                                 Related("ScanGroup", D.ScanGroup, QmfRc::RelScanGroupDne),
                                 Related("ServicePlan", D.ServicePlan, QmfRc::RelServicePlanDne),
                                 Related("CanGroup", D.CanGroupId, QmfRc::RelCanGroupDne)})
            if (Refusal) return Refusal;
    } else if (Is<DpiAlias>(Table)) {
        const auto& A = As<DpiAlias>(RowP);
        // Aliases of other types are stored without looking for their owner.
        if (A.Type == SimDpiAliasDevice && !Exists("Device", A.IdKey)) return QmfRc::RelDeviceDne;
        if (A.Type == SimDpiAliasGroup && !Exists("Group", A.IdKey)) return QmfRc::RelGroupDne;
        const SimDpiValue Alias = SimDpiFieldValue(*Table.Keys[0], RowP);
        // An owner has at most one primary alias. The alias itself is left out by ?3, so putting
        // an alias that is already primary does not collide with its own stored row. "Primary" is
        // quoted because it is an SQL keyword.
        if (A.Primary &&
            Exists(Table, "Type = ?1 AND IdKey = ?2 AND \"Primary\" != 0 AND AliasId != ?3",
                   {int64_t(A.Type), int64_t(A.IdKey), Alias}))
            return QmfRc::PrimaryAliasExists;
    } else if (Is<DpiServicePlan>(Table)) {
        const auto& P = As<DpiServicePlan>(RowP);
        if (P.ServicePlanId == 0) return QmfRc::ZeroSvcPlanIdNotAllowed;
        // Zeros are empty places and may repeat: 3, 0, 0, 5 passes if both regions exist, while 3,
        // 0, 3 is DuplicateRegionFound. AfterWrite relies on this, since a repeated region would
        // break the key of service_plan_region.
        std::set<uint32_t> Seen;
        for (uint32_t Region : P.Regions) {
            if (Region == 0) continue;
            if (!Seen.insert(Region).second) return QmfRc::DuplicateRegionFound;
            if (!Exists("Region", Region)) return QmfRc::InvalidRegionFound;
        }
    } else if (Is<DpiRegion>(Table)) {
        if (As<DpiRegion>(RowP).RegionId == 0) return QmfRc::ZeroRegionIdNotAllowed;
    } else if (Is<DpiCanGroup>(Table)) {
        if (As<DpiCanGroup>(RowP).CanGroupId == 0) return QmfRc::ZeroCanGroupIdNotAllowed;
    } else if (Is<DpiStatusGroup>(Table)) {
        // The row shares its number with the group it belongs to, so the group has to be stored
        // first.
        if (!Exists("Group", As<DpiStatusGroup>(RowP).StatusGroupId)) return QmfRc::RelGroupDne;
    } else if (Is<DpiGroupCustomRsps>(Table)) {
        if (!Exists("Group", As<DpiGroupCustomRsps>(RowP).GroupCustomRspsId))
            return QmfRc::RelGroupDne;
    } else if (Is<DpiGroup>(Table)) {
        const auto& G = As<DpiGroup>(RowP);
        if (G.ISAddr == 0) return DpiRc::InvalidReFLEXAddress;
        for (uint32_t Refusal : {Related("Account", G.AccountID, QmfRc::RelAccountDne),
                                 Related("Hix", G.Hix, QmfRc::RelHixDne),
                                 Related("ServicePlan", G.SvcPlan, QmfRc::RelServicePlanDne),
                                 Related("EncKey", G.KeyIndex, QmfRc::DepKeyDne)})
            if (Refusal) return Refusal;
    } else if (Is<DpiDevEncryption>(Table)) {
        if (!Exists("Device", As<DpiDevEncryption>(RowP).PAddr)) return QmfRc::RelDeviceDne;
    } else if (Is<DpiGroupList>(Table)) {
        const auto& M = As<DpiGroupList>(RowP);
        // A membership needs both ends; when both are absent the group is the one reported.
        if (!Exists("Group", M.GroupID)) return QmfRc::RelGroupDne;
        if (!Exists("Device", M.PAddr)) return QmfRc::RelDeviceDne;
    }
    return 0;
}

// Del passes the stored row, so a device's mode is the database's and not one the caller claims.
// Memberships do not stop a device from going, as AfterDelete removes them, but they do stop a
// group.
uint32_t CSimDpiStore::CheckDelete(const SimDpiTable& Table, const uint8_t* RowP)
{
    const int64_t Key = NumberKey(Table, RowP);
    // Rows of another table that still name this one.
    auto Named = [&](const DpiRecordInfo& Record, const char* WhereP, uint32_t Refusal) {
        // Every condition given to Named takes the row's own key as its ?1.
        return Exists(TableOf(Record), WhereP, {Key}) ? Refusal : 0u;
    };
    const DpiRecordInfo& Devices = DpiDevice::Layout;
    const DpiRecordInfo& Groups = DpiGroup::Layout;
    // Stays empty for a table without a branch, which is then free to go. Otherwise all lookups
    // have run before the first non-zero entry is picked.
    std::vector<uint32_t> Refusals;
    if (Is<DpiAccount>(Table))
        Refusals = {Named(Devices, "AcctKey = ?1", QmfRc::DepDeviceExists),
                    Named(Groups, "AccountID = ?1", QmfRc::DepGroupExists)};
    else if (Is<DpiHix>(Table))
        Refusals = {Named(Devices, "Hix = ?1", QmfRc::DepDeviceExists),
                    Named(Groups, "Hix = ?1", QmfRc::DepGroupExists)};
    else if (Is<DpiScanGroup>(Table))
        Refusals = {Named(Devices, "ScanGroup = ?1", QmfRc::DepDeviceExists)};
    else if (Is<DpiDevice>(Table))
        Refusals = {As<DpiDevice>(RowP).Mode != SimDpiModeStandBy ? QmfRc::DevNotInStandBy : 0u,
                    Named(DpiAlias::Layout, "Type = 0 AND IdKey = ?1", QmfRc::DepAliasExists)};
    else if (Is<DpiServicePlan>(Table))
        Refusals = {Named(Devices, "ServicePlan = ?1", QmfRc::DepDeviceExists),
                    Named(Groups, "SvcPlan = ?1", QmfRc::DepGroupExists)};
    else if (Is<DpiRegion>(Table)) {
        // A plan keeps its regions inside its image, where SQL cannot search them, so the question
        // goes to service_plan_region.
        CSimDbStmt Stmt = m_Db.Prepare("SELECT 1 FROM service_plan_region WHERE Region = ?1");
        Stmt.Bind(1, Key);
        Refusals = {Stmt.Step() ? QmfRc::DepServicePlanExists : 0u};
    } else if (Is<DpiCanGroup>(Table))
        Refusals = {Named(Devices, "CanGroupId = ?1", QmfRc::DepDeviceExists)};
    else if (Is<DpiEncKey>(Table))
        Refusals = {Named(Groups, "KeyIndex = ?1", QmfRc::DepGroupExists)};
    else if (Is<DpiGroup>(Table))
        Refusals = {Named(DpiGroupList::Layout, "GroupID = ?1", QmfRc::DepDeviceExists),
                    Named(DpiAlias::Layout, "Type = 2 AND IdKey = ?1", QmfRc::DepAliasExists)};
    for (uint32_t Refusal : Refusals)
        if (Refusal) return Refusal;
    return 0;
}

void CSimDpiStore::AfterWrite(const SimDpiTable& Table, const uint8_t* RowP)
{
    if (!Is<DpiServicePlan>(Table)) return;
    const auto& P = As<DpiServicePlan>(RowP);
    // Clears the plan's old region rows through the delete rule. When plan 5 goes from regions 1
    // and 2 to 2 and 3, all its rows go before 2 and 3 are inserted; otherwise region 2 would
    // collide and region 1 would linger.
    AfterDelete(Table, RowP);
    for (uint32_t Region : P.Regions)
        if (Region)
            m_Db.Prepare("INSERT INTO service_plan_region (Plan, Region) VALUES (?1, ?2)")
                .Bind(1, int64_t(P.ServicePlanId))
                .Bind(2, int64_t(Region))
                .Run();
}

// For a group just the status and custom response rows are left to remove, since CheckDelete has
// already refused one with members or aliases. It also runs after a plan is written, so whatever
// is listed for plans must suit a rewrite as well as a delete.
void CSimDpiStore::AfterDelete(const SimDpiTable& Table, const uint8_t* RowP)
{
    const int64_t Key = NumberKey(Table, RowP);
    // What belongs to the row goes with it.
    const std::vector<const char*> Owned =
        Is<DpiDevice>(Table)
            ? std::vector<const char*>{"DELETE FROM group_list WHERE PAddr = ?1",
                                       "DELETE FROM dev_encryption WHERE PAddr = ?1"}
        : Is<DpiGroup>(Table)
            ? std::vector<const char*>{"DELETE FROM status_group WHERE StatusGroupId = ?1",
                                       "DELETE FROM group_custom_rsps WHERE GroupCustomRspsId = ?1"}
        : Is<DpiServicePlan>(Table)
            ? std::vector<const char*>{"DELETE FROM service_plan_region WHERE Plan = ?1"}
            : std::vector<const char*>{};
    // Each statement is run with the row's key as its single parameter.
    for (const char* SqlP : Owned)
        m_Db.Prepare(SqlP).Bind(1, Key).Run();
}
