// A public client of one interface against the server kit speaking that interface's protocol
// on a loopback address of the test's own: the requests the kit received, answers the test
// scripts, events the kit sends, and a record of what the client raised. An interface's tests
// name their interface through a traits class:
//
//     struct Traits
//     {
//         using Client = ...; // the public client: (host, user, password, module, transport)
//         using Raised = ...; // its record, made from the client, with WaitFor(line)
//         static constexpr Tavrin::QuillmorDotNet::ModuleType Module = ...; // its TCP port
//         static const TriConfig& Config();
//         static const CIfPduSet& Pdus();
//         static std::string Fields(CTriPdu& Request); // see SeenRequest
//     };
#pragma once

#include "Interface/IfPduSet.h"
#include "Qmf/CQmfPool.h"
#include "Tavrin/GeneralException.h"
#include "Tavrin/ModulePorts.h"
#include "Tavrin/QuillmorFramework.h"
#include "ZerER/TriConfig.h"
#include "serverkit/CKitServer.h"
#include "support/Loopback.h"
#include "support/TransportFixture.h"
#include "support/WireBytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace QmTest {

// A request as the kit received it: its identifier and its fields as text, such as
// "05 system f0", "01 v1 oda[…]" or "15 old/new f0".
struct SeenRequest
{
    uint32_t PduID;
    std::string Fields;
    TQmfRef<CTriOda> OdaP;
};

// The text of a request of the generic PDU classes (see SeenRequest): the low byte of its
// identifier, then its strings ("name f<flag>", "one/two f<flag>") or values ("v<hex>") and the
// size of its out-of-line data; Other gives the fields of any other class.
std::string PduFields(CTriPdu& Request, const std::function<std::string(CTriPdu&)>& Other = {});

// The code of a general answer (a one-value response) that Rsp received within the deadline;
// empty for any other ending.
std::optional<uint32_t>
GeneralAnswer(const CTestRsp& Rsp, std::chrono::milliseconds Deadline = std::chrono::seconds(10));

// Answers a request through the responder of the kit.
using AnswerFn = std::function<void(CQmfPool* PoolP, CTriPdu& Request, CTriRspTx* RspP)>;

// One operation of a public client as a row of a table of cases: the call (its result as text),
// the request the kit should receive (see SeenRequest), the kit's answer and the result
// expected, "raised <code>" for a GeneralException (see TFacadeKitTest::ExpectOperation).
template <typename ClientT> struct TOperationCase
{
    const char* Name;
    std::function<std::string(ClientT&)> Call;
    std::string Request;
    AnswerFn Answer;
    std::string Result;

    friend void PrintTo(const TOperationCase& C, std::ostream* OutP) { *OutP << C.Name; }
};

template <typename Traits> class TFacadeKitTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The next requests are answered by Answer (until changed); none is answered while it is
    // empty: their responders are kept (see Held). At first, the general answer with 0.
    void Answer(AnswerFn Fn);
    std::vector<SeenRequest> Requests() const;
    // Waits until Count requests have come.
    bool WaitRequests(size_t Count);
    // The responders of requests that were not answered, in arrival order.
    std::vector<TQmfRef<CTriRspTx>> Held() const;
    // Sends an event PDU from the kit's session.
    void SendEvent(TQmfRef<CTriPdu> PduP);
    // Sends a request PDU from the kit's session; the receiver records the client's answer. The
    // fixture keeps it until the kit has gone (which ends it if the client never answered).
    CTestRsp& SendRequest(TQmfRef<CTriPdu> PduP);
    // Runs C on the client, answered as C says, and checks its result and its one request.
    void ExpectOperation(const TOperationCase<typename Traits::Client>& C);

    TQmfRef<CQmfPool> m_PoolP;
    std::unique_ptr<CKitServer> m_Kit;
    std::string m_Address;
    std::unique_ptr<typename Traits::Client> m_ClientP;
    std::unique_ptr<typename Traits::Raised> m_RaisedP;

private:
    void Receive(TQmfRef<CTriPdu> PduP, TQmfRef<CTriRspTx> RspP);

    mutable std::mutex m_Lock;
    AnswerFn m_Answer;
    std::vector<SeenRequest> m_Requests;
    std::vector<TQmfRef<CTriRspTx>> m_Held;
    std::condition_variable m_Cv;
    std::vector<std::unique_ptr<CTestRsp>> m_Receivers;
};

template <typename Traits> void TFacadeKitTest<Traits>::SetUp()
{
    using namespace Tavrin::QuillmorDotNet;
    ASSERT_EQ(QuillmorFramework::StartFramework(), 0);
    m_PoolP = QmfCreateMallocPool(0, false, "Facade Kit");
    KitOptions Options;
    Options.PoolP = m_PoolP;
    m_Kit = std::make_unique<CKitServer>(CKitProtocol{&Traits::Config(), nullptr, &Traits::Pdus()},
                                         Options);
    m_Answer = [this](CQmfPool*, CTriPdu&, CTriRspTx* RspP) {
        RspP->Respond(m_Kit->GeneralResponse(0));
    };
    m_Kit->OnRequest([this](CKitSession&, TQmfRef<CTriPdu> PduP, TQmfRef<CTriRspTx> RspP, bool) {
        if (RspP) Receive(PduP, RspP);
    });
    const uint16_t Port = uint16_t(ModulePort(Traits::Module, TransportType::Tcp));
    m_Address = ServeOnOwnLoopback([&](const std::string& A) {
        return m_Kit->Serve(Port, TriServer_Tcp, nullptr, A.c_str()) == 0;
    });
    ASSERT_FALSE(m_Address.empty());
    m_ClientP = std::make_unique<typename Traits::Client>(m_Address, "ops", "secret",
                                                          Traits::Module, TransportType::Tcp);
    m_RaisedP = std::make_unique<typename Traits::Raised>(*m_ClientP);
    m_ClientP->Connect();
    ASSERT_TRUE(m_RaisedP->WaitFor("ConnectEvent"));
}

template <typename Traits> void TFacadeKitTest<Traits>::TearDown()
{
    {
        std::lock_guard<std::mutex> Guard(m_Lock);
        m_Held.clear();
    }
    m_ClientP.reset();
    m_RaisedP.reset();
    m_Kit.reset();
    // A receiver the transport still holds is left to it rather than destroyed under it.
    for (std::unique_ptr<CTestRsp>& RspP : m_Receivers) {
        if (RspP->Wait()) continue;
        ADD_FAILURE() << "a request of the kit never ended";
        (void)RspP.release();
    }
    m_Receivers.clear();
    EXPECT_EQ(Tavrin::QuillmorDotNet::QuillmorFramework::StopFramework(), 0);
}

template <typename Traits>
void TFacadeKitTest<Traits>::Receive(TQmfRef<CTriPdu> PduP, TQmfRef<CTriRspTx> RspP)
{
    AnswerFn Fn;
    {
        std::lock_guard<std::mutex> Guard(m_Lock);
        m_Requests.push_back({PduP->PduID(), Traits::Fields(*PduP), PduP->OdaP()});
        Fn = m_Answer;
        if (!Fn) m_Held.push_back(RspP);
        m_Cv.notify_all();
    }
    if (Fn) Fn(m_PoolP, *PduP, RspP);
}

template <typename Traits> void TFacadeKitTest<Traits>::Answer(AnswerFn Fn)
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    m_Answer = std::move(Fn);
}

template <typename Traits> std::vector<SeenRequest> TFacadeKitTest<Traits>::Requests() const
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    return m_Requests;
}

template <typename Traits> bool TFacadeKitTest<Traits>::WaitRequests(size_t Count)
{
    std::unique_lock<std::mutex> Guard(m_Lock);
    return m_Cv.wait_for(Guard, std::chrono::seconds(10),
                         [&] { return m_Requests.size() >= Count; });
}

template <typename Traits> std::vector<TQmfRef<CTriRspTx>> TFacadeKitTest<Traits>::Held() const
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    return m_Held;
}

template <typename Traits> void TFacadeKitTest<Traits>::SendEvent(TQmfRef<CTriPdu> PduP)
{
    TQmfRef<CKitSession> SessionP = m_Kit->LastSession();
    ASSERT_TRUE(SessionP);
    EXPECT_EQ(SessionP->PostReq(PduP, nullptr), 0u);
}

template <typename Traits> CTestRsp& TFacadeKitTest<Traits>::SendRequest(TQmfRef<CTriPdu> PduP)
{
    TQmfRef<CKitSession> SessionP = m_Kit->LastSession();
    EXPECT_TRUE(SessionP);
    m_Receivers.push_back(std::make_unique<CTestRsp>(SessionP.Get()));
    CTestRsp& Rsp = *m_Receivers.back();
    if (SessionP) {
        EXPECT_EQ(SessionP->PostReq(PduP, &Rsp), 0u);
    }
    return Rsp;
}

template <typename Traits>
void TFacadeKitTest<Traits>::ExpectOperation(const TOperationCase<typename Traits::Client>& C)
{
    Answer(C.Answer);
    std::string Result;
    try {
        Result = C.Call(*m_ClientP);
    } catch (const Tavrin::QuillmorDotNet::GeneralException& E) {
        Result = "raised " + Hex(uint32_t(E.FailCode()));
    }
    EXPECT_EQ(Result, C.Result);
    const std::vector<SeenRequest> Seen = Requests();
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(Seen[0].Fields, C.Request);
}

} // namespace QmTest
