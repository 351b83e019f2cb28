// Provisioning operations against a scripted server: the exact request sent (identifier, body,
// data, deadline) under its transaction name, and the result and output read from the answer.
#include "DpiClientFixture.h"
#include "DpiTestData.h"
#include "Interface/DpiResultCodes.h"
#include "Qmf/QmfResultCodes.h"

#include <functional>

namespace {

using namespace DpiTest;
using QmTest::Bytes;
using QmTest::CWire;

using SyncCase = QmTest::TRequestCase<CDpiClient>;

// "41000500 untouched" (or "cleared") for a failure; "00000000 7:Smith 8:Jones" for the rows read.
template <typename T, typename Fn> std::string Rows(Fn&& Read, std::string (*Show)(const T&))
{
    // Both references start on the same empty collection, so a failing read can be seen to have
    // left the output alone, replaced it or set it to null. Starting from null would make the
    // first and the last look the same.
    TQmfRef<TDpiCltn<T>> Untouched(new TDpiCltn<T>(0, nullptr));
    TQmfRef<TDpiCltn<T>> OutP = Untouched;
    const uint32_t Result = Read(&OutP);
    // The comparison is with the very collection made above, not with its contents: a new empty
    // collection counts as written. Null is tested last and gives "cleared".
    if (Result)
        return Hex(Result) + (OutP == Untouched ? " untouched" : OutP ? " written" : " cleared");
    std::string Text = Hex(0);
    // A collection without rows adds nothing, so the text stays "00000000", which is what the case
    // of the previous devices expects from CltnWire(0, {}).
    for (uint32_t i = 0; i < OutP->CurRowCnt(); ++i)
        Text += " " + Show(OutP->Row(i));
    return Text;
}

std::string ShowDevice(const DpiDevice& D)
{
    return std::to_string(D.DeviceId) + ":" + Text(D.LastName);
}
std::string ShowAlias(const DpiAlias& A)
{
    return Text(A.AliasId) + "=" + std::to_string(A.IdKey);
}
std::string ShowGroup(const DpiGroup& G)
{
    return Text(G.Name) + "@" + std::to_string(G.ISAddr);
}
std::string ShowNameKey(const DpiU32AndNameKey& K)
{
    return std::to_string(K.Key) + ":" + Text(K.Name);
}

// The number is shown only on success. The callers start it at 9, so "00000000 0" for a count of
// none proves that 0 was written and not just left there.
std::string Count(uint32_t Result, uint32_t N)
{
    return Result ? Hex(Result) : Hex(0) + " " + std::to_string(N);
}

// The rows of a collection, and whether it is readable after the call.
std::string Sent(uint32_t Result, const TDpiCltn<DpiDevice>& Cltn)
{
    // Both the accepted and the refused add expect "readable": the caller's rows must be back in
    // host order whatever the server said. Left converted on a little-endian host, device 7 would
    // print as 117440512.
    std::string Text = Hex(Result) + (Cltn.Encoded() ? " encoded" : " readable");
    for (uint32_t i = 0; i < Cltn.CurRowCnt(); ++i)
        Text += " " + ShowDevice(Cltn.Row(i));
    return Text;
}

// Builds the rows a caller would hand to an add. The names must agree with those given to
// DeviceWire in the cases (7 with Smith, 8 with Jones), because the data sent is compared with
// those bytes.
TQmfRef<TDpiCltn<DpiDevice>> Devices(std::initializer_list<uint32_t> PAddrs)
{
    TQmfRef<TDpiCltn<DpiDevice>> CltnP(new TDpiCltn<DpiDevice>(uint32_t(PAddrs.size()), nullptr));
    for (uint32_t PAddr : PAddrs)
        FillDevice(CltnP->AddRow(), PAddr, PAddr == 7 ? "Smith" : "Jones");
    return CltnP;
}

// Each row gives the case's name, the call, the request's identifier and lifetime, its body and
// data, the scripted answer, the text expected and the transaction name. Identifier, lifetime and
// transaction name repeat the operation's row in DpiPduTest.cpp, so a change to one table needs
// the other: GetDevice is 19 with 20 in both.
std::vector<SyncCase> DpiClientSyncCases()
{
    using C = CDpiClient;
    auto Word = [](uint32_t V) { return Bytes(CWire().U32(V)); };
    // The answer is built when the case runs. Value is captured by copy because the inner function
    // outlives this one.
    auto Answer = [](uint32_t Value) { return [Value] { return General(Value); }; };
    // The address passed is that of the function's own copy of the bytes, which lives as long as
    // the function does; a capture by reference would dangle once the table is returned.
    auto Data = [](Bytes D) { return [D] { return General(0, &D); }; };
    // The body has the general answer's length, so only the identifier is wrong. A read of a
    // collection then expects 41100009 and a cleared output, while an operation without one,
    // counts included, expects 41800001.
    auto OtherKind = [] { return Raw(0x4013, CWire().U32(0)); };
    // The first argument is the row count the data announces, independent of the rows that follow.
    // The case that does not decode uses this to announce 2 rows and supply 1.
    const Bytes Smith = CltnWire(1, DeviceWire(7, "Smith"));
    const Bytes Two = CltnWire(2, Cat(DeviceWire(7, "Smith"), DeviceWire(8, "Jones")));
    // The pieces follow DpiAlias field by field: 4 + 4 + 1 + 65 + 1 + 4 + 5 = 84 bytes. The record
    // holds 65 bytes of alias, while the request body that asks for it holds 64.
    const Bytes Alias =
        CltnWire(1, CWire().U32(0).U32(7).U8(0).Text("team", 65).U8(1).Zeros(4).Zeros(5));
    // The last 16 zeros cover everything after the name: three words of 4, the key index and 3
    // reserved bytes, which brings the row to 60 bytes.
    const Bytes Group = CltnWire(1, CWire().U32(0).U32(300).Zeros(4).Text("ops", 32).Zeros(16));
    const Bytes NameKeys = CltnWire(2, CWire().U32(3).Text("north", 32).U32(4).Text("south", 32));
    const Bytes Account = CltnWire(1, CWire().U32(0).U32(4).Text("acme", 32).Zeros(64));
    auto GetDevice = [](C& c) {
        return Rows<DpiDevice>([&](auto* OutP) { return c.GetDevice(7, OutP); }, ShowDevice);
    };
    // Sent takes the collection by reference and looks at it only in its body, after the argument
    // that makes the call has been evaluated. It therefore shows the collection as the client left
    // it.
    auto Add = [](C& c) {
        TQmfRef<TDpiCltn<DpiDevice>> CltnP = Devices({7});
        return Sent(c.AddDevice(*CltnP), *CltnP);
    };
    // Only two fields are set. The expected bytes in Account hold zeros for the server word, the
    // password and the owner, so the case also relies on AddRow giving a zeroed row.
    auto PutAccount = [](C& c) {
        TDpiCltn<DpiAccount> Cltn(1, nullptr);
        DpiAccount& A = Cltn.AddRow();
        A.AccountId = 4;
        SetText(A.Name, "acme");
        return Hex(c.PutAccount(Cltn));
    };
    // clang-format off
    return {
        {"device", GetDevice, 19, 20, Word(7), {}, Data(Smith), "00000000 7:Smith", "GetDevice"},
        {"device not found", GetDevice, 19, 20, Word(7), {}, Answer(QmfRc::RowNotFound), "41000500 untouched", "GetDevice"},
        {"device without data", GetDevice, 19, 20, Word(7), {}, Answer(0), "41100600 untouched", "GetDevice"},
        {"device answered by another kind", GetDevice, 19, 20, Word(7), {}, OtherKind, "41100009 cleared", "GetDevice"},
        {"device data that does not decode", GetDevice, 19, 20, Word(7), {}, Data(CltnWire(2, DeviceWire(7, "Smith"))), "41100601 untouched", "GetDevice"},
        {"delete a device", [](C& c) { return Hex(c.DelDevice(7)); }, 21, 5, Word(7), {}, Answer(0), "00000000", "DelDevice"},
        {"delete answered by another kind", [](C& c) { return Hex(c.DelDevice(7)); }, 21, 5, Word(7), {}, OtherKind, "41800001", "DelDevice"},
        {"reset a device", [](C& c) { return Hex(c.ResetDevice(7)); }, 65, 5, Word(7), {}, Answer(QmfRc::DevNotInStandBy), "4100050C", "ResetDevice"},
        {"swap", [](C& c) { return Hex(c.SwapDevices(1, 2)); }, 109, 5, CWire().U32(1).U32(2), {}, Answer(0), "00000000", "SwapDevices"},
        {"a device out of a group", [](C& c) { return Hex(c.DelGroupList(3, 7)); }, 87, 5, CWire().U32(3).U32(7), {}, Answer(QmfRc::RowNotFound), "41000500", "DelGroupList"},
        {"count", [](C& c) { uint32_t N = 9; const uint32_t R = c.GetNumDevices(&N); return Count(R, N); }, 105, 20, Word(0), {}, Answer(12), "00000000 12", "GetNumDevices"},
        {"count of none", [](C& c) { uint32_t N = 9; const uint32_t R = c.GetNumDevices(&N); return Count(R, N); }, 105, 20, Word(0), {}, Answer(0), "00000000 0", "GetNumDevices"},
        {"count for an account", [](C& c) { uint32_t N = 9; const uint32_t R = c.GetNumDevicesForAcct(4, &N); return Count(R, N); }, 106, 20, Word(4), {}, Answer(3), "00000000 3", "GetNumDevicesForAcct"},
        {"count answered by another kind", [](C& c) { uint32_t N = 9; const uint32_t R = c.GetNumGroups(&N); return Count(R, N); }, 103, 20, Word(0), {}, OtherKind, "41800001", "GetNumGroups"},
        {"alias", [](C& c) { return Rows<DpiAlias>([&](auto* O) { return c.GetAlias("team", O); }, ShowAlias); }, 29, 5, CWire().Text("team", 64), {}, Data(Alias), "00000000 team=7", "GetAlias"},
        {"delete an alias", [](C& c) { return Hex(c.DelAlias("team")); }, 31, 5, CWire().Text("team", 64), {}, Answer(0), "00000000", "DelAlias"},
        {"device by last name", [](C& c) { return Rows<DpiDevice>([&](auto* O) { return c.GetDeviceFromLName("Smith", O); }, ShowDevice); }, 91, 5, CWire().Text("Smith", 64), {}, Data(Smith), "00000000 7:Smith", "GetDevcie"},
        {"device by serial number", [](C& c) { return Rows<DpiDevice>([&](auto* O) { return c.GetDeviceFromSerial("SN7", O); }, ShowDevice); }, 92, 5, CWire().Text("SN7", 64), {}, Data(Smith), "00000000 7:Smith", "GetDevice"},
        {"group by name", [](C& c) { return Rows<DpiGroup>([&](auto* O) { return c.GetGroupFromName("ops", O); }, ShowGroup); }, 108, 5, CWire().Text("ops", 64), {}, Data(Group), "00000000 ops@300", "GetGroup"},
        {"add a device", Add, 22, 20, Word(0), Smith, Answer(0), "00000000 readable 7:Smith", "AddDevice"},
        {"add a device refused", Add, 22, 20, Word(0), Smith, Answer(QmfRc::RowExists), "41000503 readable 7:Smith", "AddDevice"},
        {"store an account", PutAccount, 2, 20, Word(0), Account, Answer(0), "00000000", "PutAccount"},
        {"every device", [](C& c) { return Rows<DpiDevice>([&](auto* O) { return c.GetDevices(nullptr, O); }, ShowDevice); }, 90, 20, Word(0), {}, Data(Two), "00000000 7:Smith 8:Jones", "GetDevices"},
        {"reset the cursor", [](C& c) { return Hex(c.ResetDeviceCursor()); }, 93, 5, Word(0), {}, Answer(0), "00000000", "ResetDeviceCursor"},
        {"next devices", [](C& c) { return Rows<DpiDevice>([&](auto* O) { return c.GetNextDeviceList(50, O); }, ShowDevice); }, 94, 20, Word(50), {}, Data(Two), "00000000 7:Smith 8:Jones", "GetNextDeviceList"},
        {"reset an account's cursor", [](C& c) { return Hex(c.ResetDeviceForAcctCursor(4)); }, 96, 5, Word(4), {}, Answer(0), "00000000", "ResetDeviceForAcctCursor"},
        {"previous devices of the account", [](C& c) { return Rows<DpiDevice>([&](auto* O) { return c.GetPrevDeviceForAcctList(2, O); }, ShowDevice); }, 98, 20, Word(2), {}, Data(CltnWire(0, {})), "00000000", "GetPrevDeviceForAcctList"},
        {"canned groups' keys and names", [](C& c) { return Rows<DpiU32AndNameKey>([&](auto* O) { return c.GetCanGroupKeyList(O); }, ShowNameKey); }, 63, 20, Word(0), {}, Data(NameKeys), "00000000 3:north 4:south", "GetCanGroupKeyList"},
    };
    // clang-format on
}

TEST_F(DpiClientTest, LogsInWithTheInterfaceConfiguration)
{
    const TriConfig Expected{5000, 4, 4, 5000, 5000, 2, {0x2B, 0xA2}, {0, 0}, 2, 10, "dpi"};
    EXPECT_TRUE(QmTest::SameConfig(CDpiClient::_DpiConfig, Expected));
    EXPECT_TRUE(LoggedInWith(Expected));
    EXPECT_EQ(ClientP->PoolP()->Name(), std::string("Dpi Client"));
    // Compared by address: the client must use the one shared set, not an equal copy of it.
    EXPECT_EQ(&ClientP->PduSet(), &DpiPdus());
}

TEST_F(DpiClientTest, EveryOperationSendsItsRequestAndReadsItsAnswer)
{
    ExpectRequestCases(DpiClientSyncCases());
}

} // namespace
