// The provisioning client against the server kit: every operation sends its identifier, each
// kind of operation its arguments and reads its answer, refusals raise their codes, argument
// errors are raised before anything is sent, and every operation of a disposed client raises.
#include "Interface/DpiRequests.h"
#include "Qmf/QmfResultCodes.h"
#include "Tavrin/GeneralException.h"
#include "Tavrin/PlatformExceptions.h"
#include "dpi/interface/DpiTestData.h"
#include "dpi/support/DpiFacadeFixture.h"
#include "support/FacadeRaised.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace DpiFacadeTest;
using namespace Tavrin::QuillmorDotNet;
using DpiTest::CltnWire;
using DpiTest::DeviceWire;

namespace {

// Every operation called with arguments of its kinds: keys 1 (and 2), the text "x", an empty
// collection of its record.
#define QM_TEST_ARGS_None
// The parameter name from the request list is dropped and only a value takes its place; None and
// Keys expand to nothing, which leaves an empty argument list.
#define QM_TEST_ARGS_U32(Name) 1
#define QM_TEST_ARGS_TwoU32(A, B) 1, 2
#define QM_TEST_ARGS_Text(Name) "x"
// The temporary lives until the end of the full expression, which is the whole call, so the raw
// pointer stays valid while the operation uses it.
#define QM_TEST_ARGS_Cltn(T) std::make_unique<DpiCltnOf<T>>(1).get()
#define QM_TEST_ARGS_Keys
// Makes one entry of the table from one entry of DPI_REQUESTS. Arg is pasted onto the prefix, so
// U32(DeviceId) becomes QM_TEST_ARGS_U32(DeviceId) and then 1. Request and Out are not used, and
// the comma at the end separates the entries.
#define QM_TEST_OPERATION(Op, ID, Request, Arg, Out)                                               \
    {#Op, ID, [](DpiClient& C) { C.Op(QM_TEST_ARGS_##Arg); }},

// The std::function takes any operation whatever it returns, as the lambda drops the result.
struct Operation
{
    const char* NameP;
    uint32_t ID;
    std::function<void(DpiClient&)> Call;
};

// Built from the same list that names the requests, so an operation added there is tested here
// without further work. The table is made at the first call and then shared.
const std::vector<Operation>& AllOperations()
{
    static const std::vector<Operation> Operations = {DPI_REQUESTS(QM_TEST_OPERATION)};
    return Operations;
}

TEST_F(DpiFacade, EveryOperationSendsItsIdentifierAndReadsAnEmptyAnswer)
{
    // Set once and used for each call in the loop. No rows is a valid answer, so no operation may
    // raise on it.
    Answer(AnswerRows(CltnWire(0, {})));
    for (const Operation& Op : AllOperations()) {
        SCOPED_TRACE(Op.NameP);
        const size_t Before = Requests().size();
        EXPECT_NO_THROW(Op.Call(*m_ClientP));
        // Exactly one request for each call. The check is fatal because back() needs an element.
        ASSERT_EQ(Requests().size(), Before + 1);
        EXPECT_EQ(Requests().back().PduID, Op.ID);
    }
}

TEST_F(DpiFacade, EveryOperationOfADisposedClientRaisesObjectDisposed)
{
    m_ClientP->Dispose();
    std::vector<std::pair<const char*, std::function<void(DpiClient&)>>> Calls;
    for (const Operation& Op : AllOperations())
        Calls.emplace_back(Op.NameP, Op.Call);
    QmTest::ExpectAllDisposed(*m_ClientP, Calls, "Tavrin.QuillmorDotNet.DpiClient");
    // Checked after all the calls, so an operation that sent its request before noticing the
    // disposal would show up here.
    EXPECT_TRUE(Requests().empty());
}

// Puts a collection into one line that a case can compare, such as "1 rows: 7 Smith SN7 isa
// 1007+grp"; an empty one gives "0 rows". Only the first address and group flag of a row are
// shown, so the other fields need a comparison of the bytes.
std::string Devices(DpiDeviceCltn& Cltn)
{
    std::string Text = std::to_string(Cltn.CurRowCnt()) + " rows";
    for (int64_t i = 0; i < Cltn.CurRowCnt(); ++i) {
        const auto Row = Cltn.Row(i);
        Text += ": " + std::to_string(Row->DeviceId()) + " " + Row->LastName() + " " +
                Row->SerialNum() + " isa " + std::to_string(Row->IsAddr(0)) +
                (Row->AllowGrpRsp(0) ? "+grp" : "");
    }
    return Text;
}

// Joins the keys with commas, so 5 and 9 give "5,9", and an empty collection gives an empty text.
// Keys with names read "4=alerts"; if constexpr keeps the call of Name() from being compiled for
// the other key collections.
template <typename CltnT> std::string Keys(CltnT& Cltn)
{
    std::string Text;
    for (int64_t i = 0; i < Cltn.CurRowCnt(); ++i) {
        Text += (i ? "," : "") + std::to_string(Cltn.Row(i)->Key());
        if constexpr (std::is_same_v<CltnT, DpiIntAndNameKeyCltn>)
            Text += "=" + Cltn.Row(i)->Name();
    }
    return Text;
}

// The wire form is the number of keys followed by the keys, each 32 bits: {5, 9} is written as 2,
// 5, 9.
QmTest::Bytes KeyRows(std::initializer_list<uint32_t> Keys)
{
    QmTest::CWire W;
    W.U32(uint32_t(Keys.size()));
    for (uint32_t K : Keys)
        W.U32(K);
    return W;
}

using OperationCase = QmTest::TOperationCase<DpiClient>;

// Adds the parameter to the fixture, so each case below runs as a test of its own with a new
// client.
class DpiOperations : public DpiFacade, public testing::WithParamInterface<OperationCase>
{
};

TEST_P(DpiOperations, SendTheirArgumentsAndReadTheAnswer)
{
    ExpectOperation(GetParam());
}

const QmTest::Bytes TwoDevices =
    CltnWire(2, QmTest::Cat(DeviceWire(7, "Smith"), DeviceWire(8, "Jones")));

// Each case gives a name, the call, the request expected, the answer to give and the text expected
// back. Numbers in the request are hexadecimal, so account 100 appears as v64, and an operation
// without arguments sends v0. A general answer means different things by operation: 0 raises for
// GetDevice, which needs rows, is success for DelDevice, and for GetNumDevices is the count
// itself.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DpiOperations,
    testing::Values(
        OperationCase{"GetDevice", [](DpiClient& C) { return Devices(*C.GetDevice(7)); }, "13 v7",
                      AnswerRows(CltnWire(1, DeviceWire(7, "Smith"))),
                      "1 rows: 7 Smith SN7 isa 1007+grp"},
        OperationCase{"GetDeviceRefused", [](DpiClient& C) { return Devices(*C.GetDevice(7)); },
                      "13 v7", AnswerGeneral(QmfRc::RowNotFound), "raised 41000500"},
        OperationCase{"GetDeviceWithoutData", [](DpiClient& C) { return Devices(*C.GetDevice(7)); },
                      "13 v7", AnswerGeneral(0), "raised 41100600"},
        OperationCase{"GetDeviceFromSerial",
                      [](DpiClient& C) { return Devices(*C.GetDeviceFromSerial("SN8")); },
                      "5C SN8 f0", AnswerRows(TwoDevices),
                      "2 rows: 7 Smith SN7 isa 1007+grp: 8 Jones SN8 isa 1008+grp"},
        OperationCase{"GetAlias",
                      [](DpiClient& C) {
                          // An empty answer to a lookup is no error: the caller gets a collection
                          // without rows.
                          return std::to_string(C.GetAlias("pager1")->CurRowCnt()) + " rows";
                      },
                      "1D pager1 f0", AnswerRows(CltnWire(0, {})), "0 rows"},
        OperationCase{"GetDeviceKeyList", [](DpiClient& C) { return Keys(*C.GetDeviceKeyList()); },
                      "19 v0", AnswerRows(KeyRows({5, 9})), "5,9"},
        OperationCase{"GetCanGroupKeyList",
                      [](DpiClient& C) { return Keys(*C.GetCanGroupKeyList()); }, "3F v0",
                      AnswerRows(QmTest::CWire().U32(1).U32(4).Text("alerts", 32)), "4=alerts"},
        OperationCase{"GetDeviceKeyListForAcct",
                      [](DpiClient& C) { return Keys(*C.GetDeviceKeyListForAcct(100)); }, "1A v64",
                      AnswerRows(KeyRows({7})), "7"},
        OperationCase{"DelDevice",
                      [](DpiClient& C) {
                          // There is no result to show, so "done" stands for having returned
                          // without raising.
                          C.DelDevice(7);
                          return std::string("done");
                      },
                      "15 v7", AnswerGeneral(0), "done"},
        OperationCase{"DelDeviceRefused",
                      [](DpiClient& C) {
                          // The refusal raises here, so the return is never reached and the
                          // expected text is the code.
                          C.DelDevice(7);
                          return std::string("done");
                      },
                      "15 v7", AnswerGeneral(QmfRc::DevNotInStandBy), "raised 4100050C"},
        OperationCase{"DelGroupList",
                      [](DpiClient& C) {
                          // Two different keys, so that arguments sent in the wrong order would be
                          // noticed.
                          C.DelGroupList(3, 7);
                          return std::string("done");
                      },
                      "57 v3 v7", AnswerGeneral(0), "done"},
        OperationCase{"SwapDevices",
                      [](DpiClient& C) {
                          C.SwapDevices(1, 2);
                          return std::string("done");
                      },
                      "6D v1 v2", AnswerGeneral(0), "done"},
        OperationCase{"GetNumDevices",
                      [](DpiClient& C) { return std::to_string(C.GetNumDevices()); }, "69 v0",
                      AnswerGeneral(12), "12"},
        OperationCase{"GetNumDevicesForAcct",
                      [](DpiClient& C) { return std::to_string(C.GetNumDevicesForAcct(100)); },
                      "6A v64", AnswerGeneral(0), "0"},
        OperationCase{"ResetDeviceCursor",
                      [](DpiClient& C) {
                          C.ResetDeviceCursor();
                          return std::string("done");
                      },
                      "5D v0", AnswerGeneral(0), "done"},
        OperationCase{"GetNextDeviceList",
                      [](DpiClient& C) { return Devices(*C.GetNextDeviceList(2)); }, "5E v2",
                      AnswerRows(TwoDevices),
                      "2 rows: 7 Smith SN7 isa 1007+grp: 8 Jones SN8 isa 1008+grp"},
        OperationCase{"ResetDeviceForAcctCursor",
                      [](DpiClient& C) {
                          C.ResetDeviceForAcctCursor(100);
                          return std::string("done");
                      },
                      "60 v64", AnswerGeneral(0), "done"},
        OperationCase{"GetDevices", [](DpiClient& C) { return Devices(*C.GetDevices()); }, "5A v0",
                      AnswerRows(CltnWire(1, DeviceWire(8, "Jones"))),
                      "1 rows: 8 Jones SN8 isa 1008+grp"}),
    [](const testing::TestParamInfo<OperationCase>& Info) { return std::string(Info.param.Name); });

// The device of DpiTest::DeviceWire(7, "Smith"), written through the row view.
void FillSmith(DpiDeviceVal& Row)
{
    Row.SetDeviceId(7);
    Row.SetLastName("Smith");
    Row.SetSerialNum("SN7");
    Row.SetIsAddr(0, 1007);
    Row.SetAllowGrpRsp(0, true);
    // Devices() does not show this field, so only the comparison of the bytes covers it. Its four
    // bytes all differ, which makes a wrong byte order visible.
    Row.SetRxpDevParam1(0x11223344);
}

TEST_F(DpiFacade, AnAddSendsTheRowsInWireOrderAndLeavesTheCollectionReadable)
{
    // Room for two rows with one filled: the request must carry the rows added, not the capacity.
    DpiDeviceCltn Cltn(2);
    FillSmith(*Cltn.AddRow());
    m_ClientP->AddDevice(&Cltn);
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].Fields, "16 v0 oda[280]");
    EXPECT_TRUE(QmTest::SameBytes(QmTest::BytesOf(Requests()[0].OdaP),
                                  CltnWire(1, DeviceWire(7, "Smith"))));
    EXPECT_EQ(Devices(Cltn), "1 rows: 7 Smith SN7 isa 1007+grp");

    // Refused: raised, and the rows are as they were.
    Answer(AnswerGeneral(QmfRc::RowExists));
    // The same collection is sent a second time, which also shows that the successful add did not
    // use it up.
    EXPECT_EQ(QmTest::FailCodeOf([&] { m_ClientP->PutDevice(&Cltn); }), QmfRc::RowExists);
    EXPECT_EQ(Devices(Cltn), "1 rows: 7 Smith SN7 isa 1007+grp");
}

TEST_F(DpiFacade, ArgumentsAreCheckedBeforeAnythingIsSent)
{
    const std::string KeyRange = " must be between 0 and 4,294,967,295.";
    struct Case
    {
        // OutOfRange tells a number outside the range from a null argument; Param is the name that
        // the error must carry.
        std::function<void(DpiClient&)> Call;
        bool OutOfRange;
        std::string Param;
        std::string Message;
    };
    // The keys are 64 bits wide in the interface and 32 on the wire. 4294967296 is one past the
    // largest and would become 0 if it were cut down, and -1 would become 4294967295. In
    // SwapDevices the first key is valid, so the error has to name the second.
    const std::vector<Case> Cases = {
        {[](DpiClient& C) { C.GetDevice(4294967296); }, true, "DeviceId", "DeviceId" + KeyRange},
        {[](DpiClient& C) { C.GetDevice(-1); }, true, "DeviceId", "DeviceId" + KeyRange},
        {[](DpiClient& C) { C.ResetDevice(-1); }, true, "DeviceId", "DeviceId" + KeyRange},
        {[](DpiClient& C) { C.GetAccount(-1); }, true, "AccountID", "AccountID" + KeyRange},
        {[](DpiClient& C) { C.GetStatusGroup(-1); }, true, "PAddr", "PAddr" + KeyRange},
        {[](DpiClient& C) { C.SwapDevices(1, int64_t{1} << 32); }, true, "PAddrB",
         "PAddrB" + KeyRange},
        {[](DpiClient& C) { C.GetNextDeviceList(-5); }, true, "Count", "Count" + KeyRange},
        {[](DpiClient& C) { C.GetAlias(nullptr); }, false, "Alias", "Alias cannot be null."},
        {[](DpiClient& C) { C.GetDeviceFromLName(nullptr); }, false, "LName",
         "LName cannot be null."},
        {[](DpiClient& C) { C.AddDevice(nullptr); }, false, "DeviceCltn",
         "DeviceCltn cannot be null."},
        {[](DpiClient& C) { C.PutAccount(nullptr); }, false, "AccountCltn",
         "AccountCltn cannot be null."},
        {[](DpiClient& C) { C.AddGroupList(nullptr); }, false, "GroupListCltn",
         "GroupListCltn cannot be null."},
    };
    for (const Case& C : Cases)
        QmTest::ExpectArgumentError([&] { C.Call(*m_ClientP); }, C.OutOfRange, C.Param, C.Message);

    // A text the request cannot carry, and a disposed collection.
    EXPECT_EQ(QmTest::FailCodeOf([&] { m_ClientP->GetAlias(std::string(63, 'a')); }),
              QmfRc::ValueTooLong);
    DpiDeviceCltn Disposed(1);
    Disposed.Dispose();
    // The name raised is that of the collection, not of the client, which is still usable.
    EXPECT_EQ(QmTest::Raised<ObjectDisposedException>([&] {
                  m_ClientP->AddDevice(&Disposed);
              }).ObjectName(),
              "Tavrin.QuillmorDotNet.DpiDeviceCltn");
    // Covers every call above, including the text that was too long, so none of them may send even
    // part of a request.
    EXPECT_TRUE(Requests().empty());
}

} // namespace
