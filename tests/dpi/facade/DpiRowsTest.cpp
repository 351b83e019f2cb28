// The provisioning collections and row views without a server: rows added and read, the
// collections' and views' checks with their texts, what each kind of property stores in the
// record, and disposal.
#include "Qmf/QmfResultCodes.h"
#include "Tavrin/DpiCollections.h"
#include "Tavrin/GeneralException.h"
#include "Tavrin/PlatformExceptions.h"
#include "dpi/interface/DpiTestData.h"
#include "support/FacadeRaised.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Tavrin::QuillmorDotNet;
using DpiTest::CltnWire;
using DpiTest::DeviceWire;

namespace {

// A collection over received data, as the client makes them.
template <typename CltnT> std::unique_ptr<CltnT> Received(const QmTest::Bytes& Wire)
{
    // The received bytes go into a segment, the native collection is built over it, and the facade
    // object wraps that reference. CheckCollection passes a null reference to the same constructor
    // and expects a refusal.
    TQmfRef<typename CltnT::Native> NativeP(new typename CltnT::Native(QmTest::Segment(Wire)));
    return std::make_unique<CltnT>(NativeP);
}

TEST(DpiCollections, RowsAreAddedUpToTheMaximumAndReadByIndex)
{
    // The constructor argument is only the maximum: CurRowCnt grows with AddRow and reaches 2
    // after the second call.
    DpiDeviceCltn Cltn(2);
    EXPECT_EQ(Cltn.MaxRowCnt(), 2);
    Cltn.AddRow()->SetDeviceId(1);
    Cltn.AddRow()->SetDeviceId(2);
    EXPECT_EQ(Cltn.CurRowCnt(), 2);
    EXPECT_EQ(Cltn.Row(1)->DeviceId(), 2);
    // A full collection fails with a result code, not with an argument error, because AddRow has
    // no argument to blame.
    EXPECT_EQ(QmTest::FailCodeOf([&] { Cltn.AddRow(); }), QmfRc::TableFull);

    DpiAccountCltn One(1);
    One.AddRow();
    // With one row only index 0 is valid. Index 1 is the first past the end and -1 the last below
    // the start, and both get the text that tells the row count.
    for (int64_t Index : {int64_t{1}, int64_t{-1}})
        QmTest::ExpectArgumentError([&] { One.Row(Index); }, true, "index",
                                    "This collection only has 1 row(s).");
}

TEST(DpiCollections, ReceivedRowsAreDecoded)
{
    // The two row images follow each other behind a count of 2, so reading row 1 depends on the
    // right row size.
    const auto CltnP = Received<DpiDeviceCltn>(
        CltnWire(2, QmTest::Cat(DeviceWire(7, "Smith"), DeviceWire(8, "Jones"))));
    ASSERT_EQ(CltnP->CurRowCnt(), 2);
    const auto Row = CltnP->Row(1);
    EXPECT_EQ(Row->DeviceId(), 8);
    EXPECT_EQ(Row->LastName(), "Jones");
    // One 32-bit field serves both getters: the low 31 bits are the address, here 1008, and the
    // top bit is the group response flag read on the next line.
    EXPECT_EQ(Row->IsAddr(0), 1008);
    EXPECT_TRUE(Row->AllowGrpRsp(0));
    EXPECT_EQ(Row->RxpDevParam1(), 0x11223344);
    EXPECT_EQ(Row->Value().DeviceId, 8u);
}

TEST(DpiCollections, CreationFailuresHaveTheirTexts)
{
    QmTest::ExpectArgumentError([] { DpiHixCltn(-1); }, true, "maxRows",
                                "maxRows must be non-negative.");
    // More than the 2 MiB of the shared pool, and more rows than 32 bits count.
    for (int64_t Rows : {int64_t{200}, int64_t{1} << 33})
        EXPECT_STREQ(QmTest::Raised<OutOfMemoryException>([&] { DpiCanGroupCltn{Rows}; }).what(),
                     "Internal collection object could not be created.");
}

TEST(DpiCollections, DisposalEndsTheCollectionAndEachViewOnItsOwn)
{
    auto CltnP = std::make_unique<DpiDeviceCltn>(1);
    const auto Row = CltnP->AddRow();
    Row->SetLastName("Smith");
    CltnP->Dispose();
    // A second disposal must do nothing; only use after disposal raises.
    CltnP->Dispose();
    EXPECT_EQ(QmTest::Raised<ObjectDisposedException>([&] { CltnP->CurRowCnt(); }).ObjectName(),
              "Tavrin.QuillmorDotNet.DpiDeviceCltn");
    CltnP.reset();
    // The view keeps the rows it points into.
    EXPECT_EQ(Row->LastName(), "Smith");
    // The collection is a temporary that ends with this statement, so the nested view must keep
    // the row's memory alive by itself.
    const auto Zod = DpiScanGroupCltn(1).AddRow()->Zod(0);
    Row->Dispose();
    Zod->Dispose();
    EXPECT_EQ(QmTest::Raised<ObjectDisposedException>([&] { Row->LastName(); }).ObjectName(),
              "Tavrin.QuillmorDotNet.DpiDeviceVal");
    EXPECT_EQ(QmTest::Raised<ObjectDisposedException>([&] { Zod->SetZone(1); }).ObjectName(),
              "Tavrin.QuillmorDotNet.DpiZodVal");
}

struct CheckCase
{
    const char* Name;
    std::function<void()> Set;
    // True where a value, length or index exceeds its limits, false where a null is passed; it
    // selects the kind of argument error expected.
    bool OutOfRange;
    // The name the error carries, which can differ from the setter's: SetFirstName reports FName,
    // and SetDisplayLine2 reports DisplayLine.
    std::string Param;
    std::string Message;
};

TEST(DpiViews, SettersCheckTheirValuesWithTheirTexts)
{
    // The lambdas below capture these views by reference, so the collections and views have to
    // stay in scope until the last case has run.
    DpiDeviceCltn Devices(1);
    const auto Device = Devices.AddRow();
    DpiAccountCltn Accounts(1);
    const auto Account = Accounts.AddRow();
    DpiMonitorDevCltn Monitors(1);
    const auto Monitor = Monitors.AddRow();
    DpiCanGroupCltn CanGroups(1);
    const auto CanGroup = CanGroups.AddRow();
    DpiEncKeyCltn Keys(1);
    const auto Key = Keys.AddRow();
    DpiServicePlanCltn Plans(1);
    const auto Plan = Plans.AddRow();
    DpiStatusGroupCltn StatusGroups(1);
    const auto StatusGroup = StatusGroups.AddRow();
    // Each array is one element over its limit: 17 against 16, 255 against 254. The zero contents
    // leave the length as the only reason to refuse.
    const std::vector<uint8_t> Bytes17(17), Bytes255(255);
    // The single -1 has a permitted length, so it gets past the length check and reaches the check
    // of each element.
    const std::vector<int64_t> Regions129(129), NegativeRegion{-1};

    // Most values lie one step past a limit, such as 65536 for 16 bits or 128 for signed 8 bits. A
    // text limit leaves room for the terminator: 15 characters in a 16-byte name. An IS address
    // ends at 2,147,483,647 because the top bit of its field is the group response flag.
    const std::vector<CheckCase> Cases = {
        {"32 bits", [&] { Device->SetDeviceId(4294967296); }, true, "DeviceId",
         "DeviceId must be between 0 and 4,294,967,295."},
        {"unsigned", [&] { Device->SetHix(-1); }, true, "Hix",
         "Hix must be between 0 and 4,294,967,295."},
        {"16 bits", [&] { Device->SetMaxIbLen(65536); }, true, "MaxIbLen",
         "MaxIbLen must be between 0 and 65,535."},
        {"8 bits", [&] { Device->SetPriority(256); }, true, "Priority",
         "Priority must be between 0 and 255."},
        {"signed 8 bits", [&] { Monitor->SetBaseline(128); }, true, "Baseline",
         "Baseline must be between -128 and 127."},
        {"sign only", [&] { Account->SetAccountId(-1); }, true, "AccountId",
         "AccountId must be non-negative."},
        {"null text", [&] { Device->SetFirstName(nullptr); }, false, "FName",
         "FName cannot be null."},
        {"long text", [&] { Device->SetFirstName(std::string(16, 'a')); }, true, "FName",
         "FName has a maximum length of 15 characters."},
        {"display line", [&] { Device->SetDisplayLine2(nullptr); }, false, "DisplayLine",
         "DisplayLine cannot be null."},
        {"name", [&] { Account->SetName(std::string(32, 'a')); }, true, "name",
         "name has a maximum length of 31 characters."},
        {"IS address index", [&] { Device->SetIsAddr(16, 5); }, true, "IsAddr",
         "Valid index values are 0 through 15."},
        {"IS address", [&] { Device->SetIsAddr(0, 0x80000000); }, true, "IsAddr",
         "IsAddr must be between 0 and 2,147,483,647."},
        {"canned texts", [&] { CanGroup->McrMsg(32); }, true, "McrMsg",
         "Valid index values are 0 through 31."},
        {"status texts", [&] { StatusGroup->StatusMsg(-1); }, true, "StatusMsg",
         "Valid index values are 0 through 7."},
        {"status text", [&] { StatusGroup->StatusMsg(7)->SetText(nullptr); }, false, "text",
         "text cannot be null."},
        {"null bytes", [&] { Key->SetKeyValue(nullptr); }, false, "arrayVal",
         "arrayVal cannot be null."},
        {"long bytes", [&] { Key->SetKeyValue(&Bytes17); }, true, "arrayVal",
         "arrayVal has a maximum number of 16 elements."},
        {"null message", [&] { CanGroup->CanMsg(0)->SetData(nullptr); }, false, "data",
         "data cannot be null."},
        {"long message", [&] { CanGroup->CanMsg(31)->SetData(&Bytes255); }, true, "data",
         "data has a maximum number of 254 elements."},
        {"long array", [&] { Plan->SetRegions(&Regions129); }, true, "arrayVal",
         "arrayVal has a maximum number of 128 elements."},
        {"array element", [&] { Plan->SetRegions(&NegativeRegion); }, true, "Regions",
         "Regions must be between 0 and 4,294,967,295."},
    };
    for (const CheckCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        QmTest::ExpectArgumentError(C.Set, C.OutOfRange, C.Param, C.Message);
    }
    // Refused values leave the fields as they were.
    const DpiDevice D = Device->Value();
    EXPECT_EQ(D.DeviceId, 0u);
    // Had 0x80000000 been stored, it would show here as the group response flag with address 0.
    EXPECT_EQ(D.IsAddr[0], 0u);
    // Regions returns the whole array whatever was set, so an untouched row reads as 128 zeros; a
    // stored -1 would show in the first element.
    EXPECT_EQ(Plan->Regions(), std::vector<int64_t>(128));
}

TEST(DpiViews, PropertiesStoreTheirFieldsAsTheRecordHoldsThem)
{
    DpiDeviceCltn Devices(1);
    const auto Device = Devices.AddRow();
    // The flag is set before the address, so SetIsAddr must keep the top bit: 0x80000000 combined
    // with 5 gives 0x80000005. The clearing further down checks the other direction, leaving 5.
    Device->SetAllowGrpRsp(3, true);
    Device->SetIsAddr(3, 5);
    Device->SetFlags(DpiDevFlag::Fixed | DpiDevFlag::SyncHix);
    Device->SetMode(DpiDevModeType::DevModeType_Deny);
    // The longer name goes in first so that the shorter one has something to clear. All 16 bytes
    // are compared below, and a leftover "exandra" tail would fail.
    Device->SetFirstName("Alexandra");
    Device->SetFirstName("Al");
    const std::vector<char> Password{'1', '2'};
    Device->SetOtaPrgPw(&Password);
    DpiDevice D = Device->Value();
    EXPECT_EQ(D.IsAddr[3], 0x80000005u);
    EXPECT_EQ(Device->IsAddr(3), 5);
    EXPECT_EQ(D.Flags, 0xAu);
    EXPECT_EQ(D.Mode, 2);
    EXPECT_EQ(Device->Mode(), DpiDevModeType::DevModeType_Deny);
    EXPECT_TRUE(QmTest::SameBytes(QmTest::Bytes(D.FirstName, D.FirstName + 16),
                                  QmTest::CWire().Text("Al", 16)));
    // The record keeps no length for this field, so the getter returns all ten characters, the
    // unset ones as zeros.
    EXPECT_EQ(Device->OtaPrgPw(), (std::vector<char>{'1', '2', 0, 0, 0, 0, 0, 0, 0, 0}));
    Device->SetAllowGrpRsp(3, false);
    EXPECT_EQ(Device->Value().IsAddr[3], 5u);

    DpiScanGroupCltn Scans(1);
    const auto Zod = Scans.AddRow()->Zod(7);
    // The number takes the low 14 bits and the flags the top two. Writing the number again after
    // the flags must not disturb them: 0x3FFF with Primary's 0x8000 gives 0xBFFF.
    Zod->SetSpid(0x123);
    Zod->SetSpidFlags(DpiSpidType::Primary);
    Zod->SetSpid(0x3FFF);
    EXPECT_EQ(Scans.Row(0)->Value().Zod[7].Spid, 0xBFFF);
    EXPECT_EQ(Zod->SpidFlags(), DpiSpidType::Primary);

    DpiCanGroupCltn CanGroups(1);
    const auto Msg = CanGroups.AddRow()->CanMsg(2);
    const std::vector<uint8_t> Data{1, 2, 3};
    Msg->SetData(&Data);
    Msg->SetBinaryData(true);
    const CanMsgType& M = CanGroups.Row(0)->Value().CanMsg[2];
    // SetData records the length beside the bytes, which is how Data can return exactly the three
    // bytes set and not the whole field.
    EXPECT_EQ(M.Length, 3);
    EXPECT_EQ(M.Flag, 1);
    EXPECT_EQ(Msg->Data(), Data);

    DpiMonitorDevCltn Monitors(1);
    const auto Monitor = Monitors.AddRow();
    // Two samples are fewer than the field holds. The -5 shows that the sign survives storage, and
    // the size check below that reading returns all 128 elements.
    const std::vector<int64_t> Samples{-5, 7};
    Monitor->SetSamples(&Samples);
    EXPECT_EQ(Monitor->Value().Samples[0], -5);
    EXPECT_EQ(Monitor->Samples()[1], 7);
    EXPECT_EQ(Monitor->Samples().size(), 128u);
}

TEST(DpiEnumerations, MembersAndNamesComeFromOneList)
{
    EXPECT_EQ(uint32_t(DpiDevFlag::ResetGotap), 0x2000000u);
    EXPECT_EQ(uint32_t(DpiAliasSecurityFlags::DisallowTNPP), 0x80000000u);
    // These are two separate enumerations that must agree on this value, hence the comparison as
    // plain numbers.
    EXPECT_EQ(uint32_t(DpiDevOtarType::Searching), uint32_t(DpiDevOtapType::Searching));
    EXPECT_STREQ(QmfEnumName(DpiServiceLevelNames, DpiServiceLevel::RoamingLimited),
                 "RoamingLimited");
    // The lower-case name finds the member WCTP, so the lookup ignores case.
    EXPECT_EQ(QmfEnumFromName(DpiAddressTypeNames, "wctp"), DpiAddressType::WCTP);
    EXPECT_EQ(std::size(DpiDevStateTypeNames), 7u);
    // Combining two flags yields the enumeration type again, with both bits set: 0x11.
    EXPECT_EQ(DpiGroupFlag::Encryption | DpiGroupFlag::ISFramesOnly, DpiGroupFlag(0x11));
}

} // namespace

namespace {

// A collection of the table, named Cltn, with views named View: named in its errors, rows added
// and read back whole.
template <typename CltnT> void CheckCollection(const std::string& Cltn, const std::string& View)
{
    std::string Param = Cltn;
    // The parameter name is the class name with a small first letter, as dpiDeviceCltn for
    // DpiDeviceCltn. The cast is needed because tolower is undefined for negative char values.
    Param[0] = char(std::tolower(static_cast<unsigned char>(Param[0])));
    QmTest::ExpectArgumentError([] { CltnT(TQmfRef<typename CltnT::Native>()); }, false, Param,
                                Param + " cannot be null.");
    // ArgNameP is the class name without its first three letters, as DeviceCltn for DpiDeviceCltn.
    EXPECT_EQ(std::string(CltnT::ArgNameP), Cltn.substr(3));

    CltnT Rows(2);
    typename CltnT::Record Row;
    // The bytes run 1, 8, 15 and so on, modulo 256. As 7 is odd, a value repeats only after 256
    // bytes, so a shifted or skipped part of the record shows in the comparison.
    for (size_t i = 0; i < sizeof Row; ++i)
        reinterpret_cast<uint8_t*>(&Row)[i] = uint8_t(i * 7 + 1);
    Rows.AddRow()->SetValue(Row);
    // This view is fetched anew and is not the one that wrote the record, so the value must have
    // reached the collection's row.
    const auto ViewP = Rows.Row(0);
    const typename CltnT::Record Back = ViewP->Value();
    EXPECT_EQ(std::memcmp(&Back, &Row, sizeof Row), 0);
    // The addresses are compared: the view must hand out the record type's own layout object, not
    // an equal copy.
    EXPECT_EQ(&ViewP->Layout(), &CltnT::Record::Layout);
    ViewP->Dispose();
    EXPECT_EQ(QmTest::Raised<ObjectDisposedException>([&] { ViewP->Value(); }).ObjectName(),
              "Tavrin.QuillmorDotNet." + View);
    Rows.Dispose();
    // One of the two rows is still free, so this failure comes from the disposal and not from a
    // full table.
    EXPECT_EQ(QmTest::Raised<ObjectDisposedException>([&] { Rows.AddRow(); }).ObjectName(),
              "Tavrin.QuillmorDotNet." + Cltn);
}

// The names are passed as types and, through #, as text. The braces are required: SCOPED_TRACE
// declares a variable named after its line, and all expansions of the list share one line.
#define QM_TEST_CHECK_CLTN(Cltn, View, Record)                                                     \
    {                                                                                              \
        SCOPED_TRACE(#Cltn);                                                                       \
        CheckCollection<Cltn>(#Cltn, #View);                                                       \
    }

TEST(DpiCollections, EveryCollectionIsNamedInItsErrorsAndKeepsItsRows)
{
    // The table itself drives the test, so a collection added to it is checked without a change
    // here.
    DPI_COLLECTIONS(QM_TEST_CHECK_CLTN)
}

} // namespace
