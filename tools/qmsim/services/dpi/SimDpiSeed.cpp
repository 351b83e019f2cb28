// The example population of a new provisioning database: every row goes through the store's
// rules, as a client's would.
#include "qmsim/services/dpi/SimDpiSeed.h"

#include "qmsim/services/dpi/CSimDpiStore.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// Clears the whole field first, so a shorter text leaves no stray bytes in the record's image. At
// most N - 1 characters are copied and the last byte stays NUL: a 4-byte field given "North" holds
// "Nor".
template <size_t N> void Text(char (&Field)[N], const char* TextP)
{
    std::memset(Field, 0, N);
    std::strncpy(Field, TextP, N - 1);
}

// Adds the rows Fill makes, one per element of Items.
template <typename T, typename ItemT, size_t N, typename FillFn>
void Add(CSimDpiStore& Store, const ItemT (&Items)[N], FillFn Fill)
{
    // One zeroed buffer holds all N records end to end, so a field that Fill leaves alone is
    // stored as 0.
    SimDpiRows Rows(N * T::Size, 0);
    for (size_t i = 0; i < N; ++i)
        Fill(*reinterpret_cast<T*>(Rows.data() + i * T::Size), Items[i]);
    // The rows go to the store as one batch, and any result but 0 is a refusal code. The table
    // pointer is used unchecked, so T must be a record with a row in SIM_DPI_TABLES.
    if (const uint32_t Refusal = Store.Add(*SimDpiTableOf(T::Layout), Rows))
        throw std::runtime_error(std::string("the example ") + T::Layout.NameP +
                                 " rows were refused: " + std::to_string(Refusal));
}

// The source of every row that needs only a number and a name; the lambdas below fill in the rest.
struct Named
{
    uint32_t Id;
    const char* NameP;
};

struct Device
{
    uint32_t PAddr;
    const char* FirstP;
    const char* LastP;
    // An AccountId from the Accounts list, stored as the device's AcctKey.
    uint32_t Account;
    uint8_t Mode;
};

struct Alias
{
    const char* TextP;
    uint8_t Type;
    // The DeviceId or the ISAddr the alias stands for, depending on Type.
    uint32_t Key;
};

} // namespace

// The order matters where rows refer to others: accounts, hixes, scan groups, plans and can groups
// come before the devices that carry their numbers, and devices and the group before the
// membership and alias rows. A refusal throws out of here, and this function does not take back
// the rows of earlier calls.
void SimDpiSeed(CSimDpiStore& Store)
{
    const Named Accounts[] = {{1, "Acme Dispatch"}, {2, "Harbour Clinic"}};
    Add<DpiAccount>(Store, Accounts, [](DpiAccount& R, const Named& A) {
        R.AccountId = A.Id;
        Text(R.Name, A.NameP);
        Text(R.Owner, "operations");
    });
    const Named Hixes[] = {{1, "North"}};
    Add<DpiHix>(Store, Hixes, [](DpiHix& R, const Named& H) {
        R.HixId = H.Id;
        Text(R.Name, H.NameP);
        R.Enabled = 1;
    });
    const Named ScanGroups[] = {{1, "Metro"}};
    Add<DpiScanGroup>(Store, ScanGroups, [](DpiScanGroup& R, const Named& S) {
        R.ScanGroupId = S.Id;
        Text(R.Name, S.NameP);
    });
    const Named Regions[] = {{1, "Home"}, {2, "Coast"}};
    Add<DpiRegion>(Store, Regions, [](DpiRegion& R, const Named& G) {
        R.RegionId = G.Id;
        Text(R.Name, G.NameP);
        R.ServiceLevel = G.Id == 1 ? 0x1 : 0x2; // Home, Roaming
    });
    const Named Plans[] = {{1, "Standard"}};
    Add<DpiServicePlan>(Store, Plans, [](DpiServicePlan& R, const Named& P) {
        R.ServicePlanId = P.Id;
        Text(R.Name, P.NameP);
        // The numbers of the two regions added just above.
        R.Regions[0] = 1;
        R.Regions[1] = 2;
    });
    const Named CanGroups[] = {{1, "Replies"}};
    Add<DpiCanGroup>(Store, CanGroups, [](DpiCanGroup& R, const Named& C) {
        R.CanGroupId = C.Id;
        Text(R.Name, C.NameP);
        R.Flags = 0x1; // Public
        const char* Replies[] = {"On my way", "Call me"};
        for (size_t i = 0; i < 2; ++i) {
            // The reply is stored as a length and bytes without a NUL: "On my way" has Length 9.
            R.CanMsg[i].Length = uint8_t(std::strlen(Replies[i]));
            std::memcpy(R.CanMsg[i].Data, Replies[i], R.CanMsg[i].Length);
        }
    });
    const Device Devices[] = {
        {3001, "Ada", "Moss", 1, 0},
        {3002, "Ben", "Okafor", 1, 0},
        {3003, "Chloe", "Varga", 2, 0},
        {3004, "Dev", "Lindqvist", 2, SimDpiModeStandBy},
    };
    Add<DpiDevice>(Store, Devices, [](DpiDevice& R, const Device& D) {
        R.DeviceId = D.PAddr;
        Text(R.FirstName, D.FirstP);
        Text(R.LastName, D.LastP);
        // Derived from the address, so it differs for each device: 3001 gets "SN3001".
        Text(R.SerialNum, ("SN" + std::to_string(D.PAddr)).c_str());
        R.AcctKey = D.Account;
        R.Hix = 1;
        R.ScanGroup = 1;
        R.ServicePlan = 1;
        R.CanGroupId = 1;
        R.Mode = D.Mode;
        // State has to agree with Mode: of the four devices only 3004 is in stand-by, the others
        // get 1.
        R.State = D.Mode == SimDpiModeStandBy ? SimDpiStateStandBy : 1; // StandBy, Grant
        R.MaxIbLen = 256;
    });
    const Named Groups[] = {{6001, "Night shift"}};
    Add<DpiGroup>(Store, Groups, [](DpiGroup& R, const Named& G) {
        R.ISAddr = G.Id;
        Text(R.Name, G.NameP);
        // The same account as devices 3001 and 3002, which become the group's members below.
        R.AccountID = 1;
        R.Hix = 1;
        R.SvcPlan = 1;
    });
    const uint32_t Members[] = {3001, 3002};
    Add<DpiGroupList>(Store, Members, [](DpiGroupList& R, uint32_t PAddr) {
        R.GroupID = 6001;
        R.PAddr = PAddr;
    });
    // Type 0 names a device and 2 a group, as SimDpiAliasDevice and SimDpiAliasGroup say, so 6001
    // is looked for among the groups.
    const Alias Aliases[] = {{"dispatch-1", 0, 3001}, {"nightshift", 2, 6001}};
    Add<DpiAlias>(Store, Aliases, [](DpiAlias& R, const Alias& A) {
        Text(R.AliasId, A.TextP);
        R.Type = A.Type;
        R.IdKey = A.Key;
        R.Primary = 1;
    });
}
