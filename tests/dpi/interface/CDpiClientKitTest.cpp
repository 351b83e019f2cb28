// A provisioning client against the server kit serving the provisioning table: the kit receives
// each request as its operation's class under the operation's identifier, with the data of an
// add as it left the client, answers reads with collections, and its fault list makes requests
// fail, or go unanswered, on demand.
#include "DpiClientFixture.h"
#include "DpiTestData.h"
#include "Interface/DpiResultCodes.h"
#include "Qmf/QmfResultCodes.h"
#include "Qmf/QmfXdr.h"
#include "serverkit/CKitServer.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace DpiTest;
using QmTest::Bytes;
using QmTest::SameBytes;

// What the kit received: the class by name, the identifier, the body's values and the data.
struct Received
{
    std::string Class;
    uint32_t PduID;
    std::string Body;
    // A copy of the bytes sent along with the request, empty where it carries none.
    Bytes Data;
};

std::string ClassOf(const CTriPdu& Pdu)
{
    // The cast asks for the class the kit really created for the identifier. A request class
    // missing from this chain is reported as "other".
    if (dynamic_cast<const CDpiPdu_ReqGet*>(&Pdu)) return "ReqGet";
    if (dynamic_cast<const CDpiPdu_ReqAdd*>(&Pdu)) return "ReqAdd";
    if (dynamic_cast<const CDpiPdu_ReqDel2PK*>(&Pdu)) return "ReqDel2PK";
    if (dynamic_cast<const CDpiPdu_ReqGetDeviceFromSerial*>(&Pdu)) return "ReqGetDeviceFromSerial";
    return "other";
}

std::string BodyOf(const CTriPdu& Pdu)
{
    // The body is told by its general shape, not by operation: one number gives "7", two give
    // "7,8", and a string stands as it is.
    if (auto* P = dynamic_cast<const CQmfPdu_1Value*>(&Pdu)) return std::to_string(P->Value());
    if (auto* P = dynamic_cast<const CQmfPdu_2Value*>(&Pdu))
        return std::to_string(P->Value1()) + "," + std::to_string(P->Value2());
    if (auto* P = dynamic_cast<const CQmfPdu_String*>(&Pdu)) return P->StringP();
    return "?";
}

class DpiKitTest : public QmTest::TransportTest
{
protected:
    void SetUp() override
    {
        QmTest::TransportTest::SetUp();
        m_Kit = std::make_unique<CKitServer>(
            CKitProtocol{&TriConfigs::Dpi, {}, &DpiPdus(), 0, DpiRc::TransactionNotSupported});
        // The handler runs on the kit's side while a test waits in its call, and it uses this
        // fixture's members through the captured pointer.
        m_Kit->OnRequest([this](CKitSession& Session, TQmfRef<CTriPdu> PduP,
                                TQmfRef<CTriRspTx> RspP, bool) { Serve(Session, *PduP, *RspP); });
        ASSERT_EQ(m_Kit->Serve(), 0u);
        ClientP = new CNotingClient(TQmfRef<CQmfLogSink>(), TQmfRef<CQmfLogSink>());
        ASSERT_TRUE(QmTest::ConnectTo(*ClientP, m_Kit->Port()));
    }

    void TearDown() override
    {
        QmTest::Disconnect(*ClientP);
        ClientP = nullptr;
        // The kit has to end here, not with the fixture: m_Mutex and the containers are declared
        // after m_Kit and would be destroyed before it, while its handler still refers to them.
        m_Kit.reset();
        QmTest::TransportTest::TearDown();
    }

    // Adds keep the device they carry, by its PAddr; GetDevice and the serial-number lookup
    // (the tests' serial numbers are "SN<PAddr>") read it back, GetNumDevices counts them;
    // anything else is not served.
    void Serve(CKitSession& Session, CTriPdu& Pdu, CTriRspTx& Rsp)
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        const Bytes Data = BytesOf(Pdu.OdaP());
        const std::string Body = BodyOf(Pdu);
        // Recording comes before the switch, so a request that is then answered as unsupported is
        // listed too.
        m_Received.push_back({ClassOf(Pdu), Pdu.PduID(), Body, Data});
        switch (Pdu.PduID()) {
        case 22: {
            uint32_t PAddr = 0;
            // The data starts with a 4-byte row count, and PAddr lies 4 bytes into the row, hence
            // offset 8. The value is in XDR byte order and needs converting.
            QmfFromXdr(Data.data() + 8, &PAddr);
            // Only the row is kept, without the count; Found puts a count of 1 in front again. A
            // second add of the same PAddr replaces the first.
            m_Devices[PAddr] = Bytes(Data.begin() + 4, Data.end());
            Session.AnswerGeneral(Rsp, 0);
            return;
        }
        case 19:
            Rsp.Respond(Found(std::stoul(Body)));
            return;
        case 92:
            // Dropping the two letters turns "SN7" into 7; a serial number of another form would
            // make stoul throw.
            Rsp.Respond(Found(std::stoul(Body.substr(2))));
            return;
        case 105:
            // The count travels in the place of the result code, so for this request a nonzero
            // value is not a failure.
            Session.AnswerGeneral(Rsp, uint32_t(m_Devices.size()));
            return;
        default:
            Session.AnswerUnsupported(Pdu, Rsp);
        }
    }

    TQmfRef<CTriPdu> Found(uint32_t PAddr)
    {
        // The caller must already hold m_Mutex, as Serve does. Locking it again here would be
        // undefined, since a std::mutex is not recursive.
        auto It = m_Devices.find(PAddr);
        if (It == m_Devices.end()) return General(QmfRc::RowNotFound);
        const Bytes Data = CltnWire(1, It->second);
        return General(0, &Data);
    }

    std::vector<Received> Requests()
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        // The list is copied under the lock, so a test can go through it while the kit serves on.
        return m_Received;
    }

    std::string Add(uint32_t PAddr, const char* LastNameP)
    {
        TDpiCltn<DpiDevice> Cltn(1, nullptr);
        FillDevice(Cltn.AddRow(), PAddr, LastNameP);
        return Hex(ClientP->AddDevice(Cltn));
    }

    std::string Get(uint32_t PAddr)
    {
        TQmfRef<TDpiCltn<DpiDevice>> OutP;
        const uint32_t Result = ClientP->GetDevice(PAddr, &OutP);
        // The collection is touched only on success. A failure comes back as its code in hex, so
        // one string comparison covers both outcomes.
        return Result ? Hex(Result) : Text(OutP->Row(0).LastName);
    }

    std::unique_ptr<CKitServer> m_Kit;
    TQmfRef<CNotingClient> ClientP;

private:
    // Guards the two containers below, which the kit's handler and the test's thread share.
    std::mutex m_Mutex;
    std::vector<Received> m_Received;
    std::map<uint32_t, Bytes> m_Devices;
};

TEST_F(DpiKitTest, EachRequestReachesTheServerAsItsOperationsClassWithItsFields)
{
    EXPECT_EQ(Add(7, "Smith"), "00000000");
    EXPECT_EQ(Get(7), "Smith");
    TQmfRef<TDpiCltn<DpiDevice>> BySerialP;
    ASSERT_EQ(ClientP->GetDeviceFromSerial("SN7", &BySerialP), 0u);
    EXPECT_EQ(BySerialP->Row(0).IsAddr[0], 0x80000000u | 1007);
    uint32_t Count = 0;
    EXPECT_EQ(ClientP->GetNumDevices(&Count), 0u);
    EXPECT_EQ(Count, 1u);
    // Serve has no case for identifier 109, so the refusal comes from its default branch.
    EXPECT_EQ(ClientP->SwapDevices(7, 8), DpiRc::TransactionNotSupported);

    const std::vector<Received> Got = Requests();
    ASSERT_EQ(Got.size(), 5u);
    // The calls are synchronous, so the kit's list has the order in which they were made.
    const Received Expected[] = {
        {"ReqAdd", 22, "0", CltnWire(1, DeviceWire(7, "Smith"))},
        {"ReqGet", 19, "7", {}},
        {"ReqGetDeviceFromSerial", 92, "SN7", {}},
        {"ReqGet", 105, "0", {}},
        {"ReqDel2PK", 109, "7,8", {}},
    };
    for (size_t i = 0; i < Got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Got[i].Class, Expected[i].Class);
        EXPECT_EQ(Got[i].PduID, Expected[i].PduID);
        EXPECT_EQ(Got[i].Body, Expected[i].Body);
        EXPECT_TRUE(SameBytes(Got[i].Data, Expected[i].Data));
    }
}

TEST_F(DpiKitTest, FaultsRefuseOrDropRequestsOnDemand)
{
    EXPECT_EQ(Add(7, "Smith"), "00000000");
    KitFault Refuse;
    Refuse.Interface = "dpi";
    Refuse.PduID = 19;
    Refuse.Code = QmfRc::DevFMsgsNotComplete;
    // One use only: the first read of device 7 is refused, and the second reaches Serve.
    Refuse.Count = 1;
    m_Kit->Faults().Add(Refuse);
    EXPECT_EQ(Get(7), Hex(QmfRc::DevFMsgsNotComplete));
    EXPECT_EQ(Get(7), "Smith") << "the fault applied once";
    EXPECT_EQ(Get(8), Hex(QmfRc::RowNotFound));

    KitFault Drop;
    Drop.PduID = 22;
    Drop.Action = KitFaultAction::Drop;
    m_Kit->Faults().Add(Drop);
    // A dropped request gets no answer, so the call ends only when the transport's timeout
    // expires.
    EXPECT_EQ(Add(8, "Jones"), Hex(TriRc::Timeout));
    EXPECT_EQ(Get(8), Hex(QmfRc::RowNotFound)) << "the add was not served";
}

} // namespace
