// The simulator's provisioning service driven by the native client: the example population,
// objects made and read back, versions, the database's refusals, refused changes that leave
// nothing behind, hostile texts kept as texts, swaps and resets.
#include "DpiSimFixture.h"
#include "Interface/DpiResultCodes.h"
#include "Qmf/QmfResultCodes.h"
#include "ZerER/TriStart.h"
#include "dpi/interface/DpiTestData.h"

#include <gtest/gtest.h>

using namespace DpiSim;
using DpiTest::Hex;
using DpiTest::SetText;
using DpiTest::Text;

namespace {

using DpiServiceRows = DpiSimTest;

TEST_F(DpiServiceRows, TheExamplePopulationIsServedByEveryKindOfRead)
{
    auto ClientP = Connect();
    ASSERT_TRUE(ClientP);
    EXPECT_EQ(Count(*ClientP, &CDpiClient::GetNumAccounts), 2u);
    EXPECT_EQ(Count(*ClientP, &CDpiClient::GetNumDevices), 4u);
    EXPECT_EQ(Count(*ClientP, &CDpiClient::GetNumGroups), 1u);
    uint32_t ForAcct = 0;
    ASSERT_EQ(ClientP->GetNumDevicesForAcct(2, &ForAcct), 0u);
    EXPECT_EQ(ForAcct, 2u);

    TQmfRef<TDpiCltn<DpiDevice>> DevicesP;
    EXPECT_EQ(Addresses(ClientP->GetDevices(nullptr, &DevicesP), DevicesP), "3001 3002 3003 3004");
    EXPECT_EQ(Addresses(ClientP->GetDeviceFromSerial("sn3003", &DevicesP), DevicesP), "3003");
    EXPECT_EQ(Addresses(ClientP->GetDeviceFromLName("Moss", &DevicesP), DevicesP), "3001");
    EXPECT_EQ(LastName(*ClientP, 3002), "Okafor");

    TQmfRef<TDpiCltn<DpiU32Key>> KeysP;
    EXPECT_EQ(Keys(ClientP->GetDeviceKeyListForAcct(1, &KeysP), KeysP), "3001 3002");
    EXPECT_EQ(Keys(ClientP->GetServicePlanKeyListForRegion(2, &KeysP), KeysP), "1");
    EXPECT_EQ(Keys(ClientP->GetServicePlanKeyListForRegion(3, &KeysP), KeysP), "");
    TQmfRef<TDpiCltn<DpiU32AndNameKey>> NamedP;
    ASSERT_EQ(ClientP->GetCanGroupKeyList(&NamedP), 0u);
    ASSERT_EQ(NamedP->CurRowCnt(), 1u);
    EXPECT_EQ(NamedP->Row(0).Key, 1u);
    EXPECT_EQ(Text(NamedP->Row(0).Name), "Replies");

    TQmfRef<TDpiCltn<DpiGroupList>> MembersP;
    ASSERT_EQ(ClientP->GetGroupDeviceList(6001, &MembersP), 0u);
    ASSERT_EQ(MembersP->CurRowCnt(), 2u);
    EXPECT_EQ(MembersP->Row(1).PAddr, 3002u);
    TQmfRef<TDpiCltn<DpiAlias>> AliasP;
    ASSERT_EQ(ClientP->GetAlias("DISPATCH-1", &AliasP), 0u);
    EXPECT_EQ(AliasP->Row(0).IdKey, 3001u);
    ASSERT_EQ(ClientP->GetGroupAliasList(&AliasP), 0u);
    ASSERT_EQ(AliasP->CurRowCnt(), 1u);
    EXPECT_EQ(Text(AliasP->Row(0).AliasId), "nightshift");
    TQmfRef<TDpiCltn<DpiServicePlan>> PlansP;
    ASSERT_EQ(ClientP->GetServicePlan(1, &PlansP), 0u);
    EXPECT_EQ(PlansP->Row(0).Regions[1], 2u);
    TQmfRef<TDpiCltn<DpiCanGroup>> CannedP;
    ASSERT_EQ(ClientP->GetPublicCanGroupList(&CannedP), 0u);
    ASSERT_EQ(CannedP->CurRowCnt(), 1u);
    EXPECT_EQ(CannedP->Row(0).CanMsg[1].Length, 7u);
}

TEST_F(DpiServiceRows, AnAccountItsDevicesAndAGroupWithMembersAreMadeAndPutByVersion)
{
    auto ClientP = Connect();
    ASSERT_TRUE(ClientP);
    EXPECT_EQ(AddAccount(*ClientP, 10, "Fleet"), Hex(0));
    EXPECT_EQ(AddDevices(*ClientP, {4001, 4002, 4003}, 10), Hex(0));
    auto GroupP = Rows<DpiGroup, uint32_t>({7001}, [](DpiGroup& G, const uint32_t& Id) {
        G.ISAddr = Id;
        SetText(G.Name, "Fleet all");
        G.AccountID = 10;
    });
    EXPECT_EQ(ClientP->AddGroup(*GroupP), 0u);
    auto MembersP =
        Rows<DpiGroupList, uint32_t>({4001, 4003}, [](DpiGroupList& M, const uint32_t& PAddr) {
            M.GroupID = 7001;
            M.PAddr = PAddr;
        });
    EXPECT_EQ(ClientP->AddGroupList(*MembersP), 0u);

    uint32_t Devices = 0, Groups = 0;
    ASSERT_EQ(ClientP->GetNumDevicesForAcct(10, &Devices), 0u);
    ASSERT_EQ(ClientP->GetNumGroupsForAcct(10, &Groups), 0u);
    EXPECT_EQ(Devices, 3u);
    EXPECT_EQ(Groups, 1u);
    TQmfRef<TDpiCltn<DpiGroupList>> ListP;
    ASSERT_EQ(ClientP->GetDeviceGroupList(4003, &ListP), 0u);
    ASSERT_EQ(ListP->CurRowCnt(), 1u);
    EXPECT_EQ(ListP->Row(0).GroupID, 7001u);
    TQmfRef<TDpiCltn<DpiGroup>> ByNameP;
    ASSERT_EQ(ClientP->GetGroupFromName("fleet ALL", &ByNameP), 0u);
    EXPECT_EQ(ByNameP->Row(0).ISAddr, 7001u);

    // A put carries the version it read; the stored row takes the next.
    TQmfRef<TDpiCltn<DpiDevice>> ReadP;
    ASSERT_EQ(ClientP->GetDevice(4002, &ReadP), 0u);
    EXPECT_EQ(ReadP->Row(0).ServerWord, 1u);
    SetText(ReadP->Row(0).LastName, "Renamed");
    EXPECT_EQ(ClientP->PutDevice(*ReadP), 0u);
    EXPECT_EQ(LastName(*ClientP, 4002), "Renamed");
    EXPECT_EQ(ClientP->PutDevice(*ReadP), QmfRc::RowStale) << "the version it carries is old";

    EXPECT_EQ(ClientP->DelGroupList(7001, 4001), 0u);
    EXPECT_EQ(ClientP->DelGroupList(7001, 4003), 0u);
    EXPECT_EQ(ClientP->DelGroup(7001), 0u);
    for (uint32_t PAddr : {4001, 4002, 4003})
        EXPECT_EQ(ClientP->DelDevice(PAddr), 0u) << PAddr;
    EXPECT_EQ(ClientP->DelAccount(10), 0u);
    EXPECT_EQ(Count(*ClientP, &CDpiClient::GetNumDevices), 4u);
}

// One refusal the database gives, from the example population.
struct Refusal
{
    const char* WhatP;
    std::function<uint32_t(CDpiClient&)> Op;
    uint32_t Code;
};

template <typename T>
std::function<uint32_t(CDpiClient&)> Add(uint32_t (CDpiClient::*Op)(const TDpiCltn<T>&),
                                         std::function<void(T&)> Fill)
{
    return [Op, Fill](CDpiClient& Client) {
        TDpiCltn<T> Cltn(1, nullptr);
        Fill(Cltn.AddRow());
        return (Client.*Op)(Cltn);
    };
}

std::function<void(DpiDevice&)> Device(uint32_t PAddr, std::function<void(DpiDevice&)> Change)
{
    return [PAddr, Change](DpiDevice& D) {
        FillDevice(D, PAddr, 1, "Refused");
        Change(D);
    };
}

std::function<void(DpiAlias&)> Alias(const char* TextP, uint8_t Type, uint32_t Key, uint8_t Primary)
{
    return [=](DpiAlias& A) {
        SetText(A.AliasId, TextP);
        A.Type = Type;
        A.IdKey = Key;
        A.Primary = Primary;
    };
}

std::function<void(DpiServicePlan&)> Plan(uint32_t Id, std::vector<uint32_t> Regions)
{
    return [=](DpiServicePlan& P) {
        P.ServicePlanId = Id;
        for (size_t i = 0; i < Regions.size(); ++i)
            P.Regions[i] = Regions[i];
    };
}

TEST_F(DpiServiceRows, TheDatabaseRefusesWhatItsRulesForbid)
{
    auto ClientP = Connect();
    ASSERT_TRUE(ClientP);
    using C = CDpiClient;
    const std::vector<Refusal> Cases = {
        {"an account that exists",
         Add<DpiAccount>(&C::AddAccount, [](DpiAccount& A) { A.AccountId = 1; }),
         QmfRc::RowExists},
        {"two rows of one key in one add",
         [](C& Client) {
             TDpiCltn<DpiRegion> Cltn(2, nullptr);
             Cltn.AddRow().RegionId = 9;
             Cltn.AddRow().RegionId = 9;
             return Client.AddRegion(Cltn);
         },
         QmfRc::RowExists},
        {"a device nobody added",
         [](C& Client) {
             TQmfRef<TDpiCltn<DpiDevice>> OutP;
             return Client.GetDevice(9999, &OutP);
         },
         QmfRc::RowNotFound},
        {"a put of a row nobody added",
         Add<DpiHix>(&C::PutHix, [](DpiHix& H) { H.HixId = 42; }), QmfRc::RowNotFound},
        {"a put without the stored version",
         Add<DpiDevice>(&C::PutDevice, Device(3001, [](DpiDevice&) {})), QmfRc::RowStale},
        {"device address 0", Add<DpiDevice>(&C::AddDevice, Device(0, [](DpiDevice&) {})),
         DpiRc::InvalidReFLEXAddress},
        {"a device of no account",
         Add<DpiDevice>(&C::AddDevice, Device(4100, [](DpiDevice& D) { D.AcctKey = 99; })),
         QmfRc::RelAccountDne},
        {"a device of no HIX",
         Add<DpiDevice>(&C::AddDevice, Device(4100, [](DpiDevice& D) { D.Hix = 99; })),
         QmfRc::RelHixDne},
        {"a device of no scan group",
         Add<DpiDevice>(&C::AddDevice, Device(4100, [](DpiDevice& D) { D.ScanGroup = 99; })),
         QmfRc::RelScanGroupDne},
        {"a device of no service plan",
         Add<DpiDevice>(&C::AddDevice, Device(4100, [](DpiDevice& D) { D.ServicePlan = 99; })),
         QmfRc::RelServicePlanDne},
        {"a device of no canned group",
         Add<DpiDevice>(&C::AddDevice, Device(4100, [](DpiDevice& D) { D.CanGroupId = 99; })),
         QmfRc::RelCanGroupDne},
        {"a group of no key", Add<DpiGroup>(&C::AddGroup, [](DpiGroup& G) {
             G.ISAddr = 7100;
             G.KeyIndex = 9;
         }),
         QmfRc::DepKeyDne},
        {"region 0", Add<DpiRegion>(&C::AddRegion, [](DpiRegion&) {}),
         QmfRc::ZeroRegionIdNotAllowed},
        {"service plan 0", Add<DpiServicePlan>(&C::AddServicePlan, Plan(0, {1})),
         QmfRc::ZeroSvcPlanIdNotAllowed},
        {"canned group 0", Add<DpiCanGroup>(&C::AddCanGroup, [](DpiCanGroup&) {}),
         QmfRc::ZeroCanGroupIdNotAllowed},
        {"a region twice in a plan", Add<DpiServicePlan>(&C::AddServicePlan, Plan(5, {1, 2, 1})),
         QmfRc::DuplicateRegionFound},
        {"a plan of no region", Add<DpiServicePlan>(&C::AddServicePlan, Plan(5, {1, 77})),
         QmfRc::InvalidRegionFound},
        {"a second primary alias",
         Add<DpiAlias>(&C::AddAlias, Alias("second", 0, 3001, 1)), QmfRc::PrimaryAliasExists},
        {"an alias of no device", Add<DpiAlias>(&C::AddAlias, Alias("ghost", 0, 9999, 0)),
         QmfRc::RelDeviceDne},
        {"an alias of no group", Add<DpiAlias>(&C::AddAlias, Alias("ghosts", 2, 9999, 0)),
         QmfRc::RelGroupDne},
        {"a member of no group", Add<DpiGroupList>(&C::AddGroupList, [](DpiGroupList& M) {
             M.GroupID = 9999;
             M.PAddr = 3003;
         }),
         QmfRc::RelGroupDne},
        {"a member that is no device", Add<DpiGroupList>(&C::AddGroupList, [](DpiGroupList& M) {
             M.GroupID = 6001;
             M.PAddr = 9999;
         }),
         QmfRc::RelDeviceDne},
        {"a status group of no group",
         Add<DpiStatusGroup>(&C::AddStatusGroup, [](DpiStatusGroup& S) { S.StatusGroupId = 9; }),
         QmfRc::RelGroupDne},
        {"encryption of no device",
         Add<DpiDevEncryption>(&C::AddDevEncryption, [](DpiDevEncryption& E) { E.PAddr = 9; }),
         QmfRc::RelDeviceDne},
        {"an account with devices", [](C& Client) { return Client.DelAccount(1); },
         QmfRc::DepDeviceExists},
        {"a HIX of devices", [](C& Client) { return Client.DelHix(1); }, QmfRc::DepDeviceExists},
        {"a scan group of devices", [](C& Client) { return Client.DelScanGroup(1); },
         QmfRc::DepDeviceExists},
        {"a service plan of devices", [](C& Client) { return Client.DelServicePlan(1); },
         QmfRc::DepDeviceExists},
        {"a canned group of devices", [](C& Client) { return Client.DelCanGroup(1); },
         QmfRc::DepDeviceExists},
        {"a region of a plan", [](C& Client) { return Client.DelRegion(2); },
         QmfRc::DepServicePlanExists},
        {"a group with members", [](C& Client) { return Client.DelGroup(6001); },
         QmfRc::DepDeviceExists},
        {"an account with a group and no device",
         [](C& Client) {
             EXPECT_EQ(AddAccount(Client, 20), Hex(0));
             EXPECT_EQ(Add<DpiGroup>(&C::AddGroup,
                                     [](DpiGroup& G) {
                                         G.ISAddr = 7200;
                                         G.AccountID = 20;
                                     })(Client),
                       0u);
             return Client.DelAccount(20);
         },
         QmfRc::DepGroupExists},
        {"a group with an alias and no member",
         [](C& Client) {
             EXPECT_EQ(Add<DpiAlias>(&C::AddAlias, Alias("team-7200", 2, 7200, 1))(Client), 0u);
             return Client.DelGroup(7200);
         },
         QmfRc::DepAliasExists},
        {"a device that is not in stand-by", [](C& Client) { return Client.DelDevice(3001); },
         QmfRc::DevNotInStandBy},
        {"a device with an alias, once in stand-by",
         [](C& Client) {
             EXPECT_EQ(Client.ResetDevice(3001), 0u);
             return Client.DelDevice(3001);
         },
         QmfRc::DepAliasExists},
        {"a membership that is not there",
         [](C& Client) { return Client.DelGroupList(6001, 3003); }, QmfRc::RowNotFound},
        {"a swap with no device", [](C& Client) { return Client.SwapDevices(3001, 9999); },
         QmfRc::RowNotFound},
        {"an alias nobody added", [](C& Client) { return Client.DelAlias("nobody"); },
         QmfRc::RowNotFound},
        {"the cursor of no account",
         [](C& Client) { return Client.ResetDeviceForAcctCursor(99); }, QmfRc::RowNotFound},
        {"a page of the account cursor before its reset",
         [](C& Client) {
             TQmfRef<TDpiCltn<DpiDevice>> OutP;
             return Client.GetNextDeviceForAcctList(5, &OutP);
         },
         QmfRc::RowNotFound},
    };
    for (const Refusal& Case : Cases)
        EXPECT_EQ(Hex(Case.Op(*ClientP)), Hex(Case.Code)) << Case.WhatP;
}

TEST_F(DpiServiceRows, ARefusedChangeLeavesNothingOfItBehind)
{
    auto ClientP = Connect();
    ASSERT_TRUE(ClientP);
    // The third device names no account: the two before it are not kept either.
    TDpiCltn<DpiDevice> Devices(3, nullptr);
    FillDevice(Devices.AddRow(), 4201, 1, "First");
    FillDevice(Devices.AddRow(), 4202, 1, "Second");
    FillDevice(Devices.AddRow(), 4203, 77, "Third");
    EXPECT_EQ(ClientP->AddDevice(Devices), QmfRc::RelAccountDne);
    EXPECT_EQ(LastName(*ClientP, 4201), Hex(QmfRc::RowNotFound));
    EXPECT_EQ(Count(*ClientP, &CDpiClient::GetNumDevices), 4u);
    EXPECT_EQ(Devices.Row(2).AcctKey, 77u) << "the caller's collection stays readable";

    // A put of two rows whose second is stale changes neither.
    TQmfRef<TDpiCltn<DpiDevice>> ReadP;
    ASSERT_EQ(ClientP->GetDevices(nullptr, &ReadP), 0u);
    ReadP->RowCnt(2);
    SetText(ReadP->Row(0).LastName, "Changed");
    ReadP->Row(1).ServerWord = 99;
    EXPECT_EQ(ClientP->PutDevice(*ReadP), QmfRc::RowStale);
    EXPECT_EQ(LastName(*ClientP, 3001), "Moss");

    // A plan refused for its regions leaves the plans of a region as they were.
    TDpiCltn<DpiServicePlan> Plans(1, nullptr);
    Plan(8, {2, 55})(Plans.AddRow());
    EXPECT_EQ(ClientP->AddServicePlan(Plans), QmfRc::InvalidRegionFound);
    TQmfRef<TDpiCltn<DpiU32Key>> KeysP;
    EXPECT_EQ(Keys(ClientP->GetServicePlanKeyListForRegion(2, &KeysP), KeysP), "1");
}

TEST_F(DpiServiceRows, ACollectionThatDoesNotHoldItsCountIsRefusedAsCorrupt)
{
    auto ClientP = Connect();
    ASSERT_TRUE(ClientP);
    // Two devices announced, one there (as a peer may send it).
    TDpiCltn<DpiDevice> One(1, nullptr);
    FillDevice(One.AddRow(), 4250, 1, "Short");
    TQmfRef<CTriOda> DataP = One.WireImage(nullptr);
    DataP->DataP()[3] = 2;
    TQmfRef<CTriPdu> ReqP(new CDpiPdu_ReqAdd(22, 0, DataP, DummyArg{}, Tri_CurrentTime()));
    uint32_t Result = 0xFFFFFFFF;
    TQmfRef<CTriPdu> AnswerP = ClientP->XactReq(ReqP, &Result, "AddDevice");
    ASSERT_EQ(Result, 0u);
    ASSERT_TRUE(AnswerP);
    EXPECT_EQ(Hex(static_cast<CQmfPdu_1Value*>(AnswerP.Get())->Value()), Hex(TriRc::OdaCorrupt));
    EXPECT_EQ(LastName(*ClientP, 4250), Hex(QmfRc::RowNotFound));
}

TEST_F(DpiServiceRows, HostileTextsAreStoredAndFoundLiterally)
{
    auto ClientP = Connect();
    ASSERT_TRUE(ClientP);
    const char* NameP = "x';DROP TABLE d";
    const char* AliasP = "'); DELETE FROM alias; --\"";
    TDpiCltn<DpiDevice> Devices(1, nullptr);
    FillDevice(Devices.AddRow(), 4301, 1, NameP);
    ASSERT_EQ(ClientP->AddDevice(Devices), 0u);
    TDpiCltn<DpiAlias> Aliases(1, nullptr);
    Alias(AliasP, 0, 4301, 1)(Aliases.AddRow());
    ASSERT_EQ(ClientP->AddAlias(Aliases), 0u);

    EXPECT_EQ(LastName(*ClientP, 4301), NameP);
    TQmfRef<TDpiCltn<DpiDevice>> FoundP;
    EXPECT_EQ(Addresses(ClientP->GetDeviceFromLName(NameP, &FoundP), FoundP), "4301");
    EXPECT_EQ(Addresses(ClientP->GetDeviceFromLName("' OR '1'='1", &FoundP), FoundP),
              Hex(QmfRc::RowNotFound));
    TQmfRef<TDpiCltn<DpiAlias>> AliasFoundP;
    ASSERT_EQ(ClientP->GetAlias(AliasP, &AliasFoundP), 0u);
    EXPECT_EQ(Text(AliasFoundP->Row(0).AliasId), AliasP);
    ASSERT_EQ(ClientP->GetDeviceAliasList(&AliasFoundP), 0u);
    EXPECT_EQ(AliasFoundP->CurRowCnt(), 2u) << "dispatch-1 and the new one";
    EXPECT_EQ(Count(*ClientP, &CDpiClient::GetNumDevices), 5u);
}

TEST_F(DpiServiceRows, SwapExchangesAllButTheAddressesAndResetPutsADeviceInStandBy)
{
    auto ClientP = Connect();
    ASSERT_TRUE(ClientP);
    EXPECT_EQ(ClientP->SwapDevices(3001, 3003), 0u);
    TQmfRef<TDpiCltn<DpiDevice>> AP, BP;
    ASSERT_EQ(ClientP->GetDevice(3001, &AP), 0u);
    ASSERT_EQ(ClientP->GetDevice(3003, &BP), 0u);
    EXPECT_EQ(Text(AP->Row(0).LastName), "Varga");
    EXPECT_EQ(AP->Row(0).AcctKey, 2u);
    EXPECT_EQ(Text(BP->Row(0).LastName), "Moss");
    EXPECT_EQ(BP->Row(0).DeviceId, 3003u);
    EXPECT_EQ(AP->Row(0).ServerWord, 2u);
    TQmfRef<TDpiCltn<DpiAlias>> AliasP;
    ASSERT_EQ(ClientP->GetAliasListForDevice(3001, &AliasP), 0u);
    EXPECT_EQ(AliasP->CurRowCnt(), 1u) << "the alias stays with its address";

    ASSERT_EQ(AP->Row(0).Mode, 0u);
    EXPECT_EQ(ClientP->ResetDevice(3001), 0u);
    ASSERT_EQ(ClientP->GetDevice(3001, &AP), 0u);
    EXPECT_EQ(AP->Row(0).Mode, 1u);
    EXPECT_EQ(AP->Row(0).State, 3u);
}

} // namespace
