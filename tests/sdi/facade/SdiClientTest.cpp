// The status display client against the server kit: directories and subscriptions with the
// requests they send and the results they read, refusals by the server, the argument checks,
// and use after disposal.
#include "Interface/SdiResultCodes.h"
#include "Qmf/QmfResultCodes.h"
#include "SdiFacadeFixture.h"
#include "Tavrin/GeneralException.h"
#include "Tavrin/PlatformExceptions.h"
#include "support/FacadeRaised.h"
#include "support/WaitFor.h"
#include "support/WireBytes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using namespace SdiFacadeTest;
using namespace Tavrin::QuillmorDotNet;

namespace {

// Reads the list to its end and joins the names with commas, so an empty directory gives an empty
// text.
std::string Names(QmStringList& List)
{
    std::string Text;
    while (std::optional<std::string> Name = List.NextString())
        Text += (Text.empty() ? "" : ",") + *Name;
    return Text;
}

// Ties one client call to the answer the kit gives, the request it should see and the outcome as
// text, so that numbers, names and failures are all compared in the same way.
struct OperationCase
{
    const char* Name;
    std::function<std::string(SdiClient&)> Call;
    std::string Request; // as the kit received it (see SeenRequest)
    AnswerFn Answer;
    std::string Result;

    friend void PrintTo(const OperationCase& C, std::ostream* OutP) { *OutP << C.Name; }
};

class SdiOperations : public SdiFacade, public testing::WithParamInterface<OperationCase>
{
};

// Page numbers appear in hex, so 12 is sent as vC, and only the low 32 bits go out: 0x100000005
// becomes v5. In the other direction 0x80000000 must come back as 2147483648 and not as a negative
// number. A general answer of 0 is success for an unsubscription but raises an error where names
// or a number were expected.
TEST_P(SdiOperations, SendTheirRequestAndReadTheAnswer)
{
    const OperationCase& C = GetParam();
    // The answer has to be in place before the call, which reads it before returning.
    Answer(C.Answer);
    std::string Result;
    try {
        Result = C.Call(*m_ClientP);
    } catch (const GeneralException& E) {
        // A failure becomes text such as "raised 41A00013", so refusals fit the same comparison.
        Result = "raised " + QmTest::Hex(uint32_t(E.FailCode()));
    }
    EXPECT_EQ(Result, C.Result);
    // Exactly one request also rules out a hidden retry, and the index below relies on it.
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].Fields, C.Request);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Every, SdiOperations, testing::Values(
    OperationCase{"page names", [](SdiClient& C) { return Names(*C.PageDir()); }, "09 v0", AnswerNames({"Status", "Queues"}), "Status,Queues"},
    OperationCase{"file names", [](SdiClient& C) { return Names(*C.FileDir()); }, "0A v0", AnswerNames({}), ""},
    OperationCase{"page names refused", [](SdiClient& C) { return Names(*C.PageDir()); }, "09 v0", AnswerGeneral(SdiRc::AccessDenied), "raised 41A00013"},
    OperationCase{"page names missing", [](SdiClient& C) { return Names(*C.PageDir()); }, "09 v0", AnswerGeneral(0), "raised 41100600"},
    OperationCase{"page subscribed", [](SdiClient& C) { return std::to_string(C.PageSubscribe("Status")); }, "00 Status f0", AnswerNumber(12), "12"},
    OperationCase{"page number above 31 bits", [](SdiClient& C) { return std::to_string(C.PageSubscribe("Status")); }, "00 Status f0", AnswerNumber(0x80000000), "2147483648"},
    OperationCase{"page subscription refused", [](SdiClient& C) { return std::to_string(C.PageSubscribe("Nope")); }, "00 Nope f0", AnswerGeneral(SdiRc::AccessDenied), "raised 41A00013"},
    OperationCase{"page subscription without a number", [](SdiClient& C) { return std::to_string(C.PageSubscribe("Status")); }, "00 Status f0", AnswerGeneral(0), "raised 4120000D"},
    OperationCase{"file subscribed", [](SdiClient& C) { return std::to_string(C.FileSubscribe("Events")); }, "04 Events f0", AnswerNumber(3), "3"},
    OperationCase{"page unsubscribed", [](SdiClient& C) { C.PageUnsubscribe(12); return std::string("done"); }, "01 vC", AnswerGeneral(0), "done"},
    OperationCase{"page number sent as 32 bits", [](SdiClient& C) { C.PageUnsubscribe(0x100000005); return std::string("done"); }, "01 v5", AnswerGeneral(0), "done"},
    OperationCase{"file unsubscription refused", [](SdiClient& C) { C.FileUnsubscribe(3); return std::string("done"); }, "05 v3", AnswerGeneral(SdiRc::FileLocked), "raised 41A00000"}));
// clang-format on

TEST_F(SdiFacade, ArgumentsAreCheckedBeforeAnythingIsSent)
{
    QmTest::ExpectArgumentError([&] { m_ClientP->PageSubscribe(nullptr); }, false, "pageName",
                                "pageName cannot be null.");
    QmTest::ExpectArgumentError([&] { m_ClientP->FileSubscribe(nullptr); }, false, "fileName",
                                "fileName cannot be null.");
    QmTest::ExpectArgumentError([&] { m_ClientP->PageUnsubscribe(-1); }, true, "pageNum",
                                "pageNum must be non-negative.");
    QmTest::ExpectArgumentError([&] { m_ClientP->FileUnsubscribe(-1); }, true, "fileNum",
                                "fileNum must be non-negative.");
    // The checks are made in the client, so none of the four bad calls reaches the server.
    EXPECT_TRUE(Requests().empty());
}

TEST_F(SdiFacade, ASubscriptionFromAHandlerIsRefusedWithDeadlock)
{
    // Starts at 0, meaning that the handler has not run yet. The handler writes it while the test
    // polls, hence the atomic.
    std::atomic<int64_t> Code{0};
    // The handler must be added before the event is sent. It calls back into the client that
    // raised the event, and that call has to fail at once instead of waiting for an answer.
    m_ClientP->PageCloseEvent.Add([&](SdiClient& C, const auto&) {
        Code = QmTest::FailCodeOf([&] { C.PageSubscribe("Status"); });
    });
    SendEvent(PageClose(1));
    ASSERT_TRUE(WaitFor([&] { return Code.load() != 0; }));
    EXPECT_EQ(Code.load(), TriRc::Deadlock);
    // The refusal comes before anything is sent, so the server never sees the subscription.
    EXPECT_TRUE(Requests().empty());
}

// The null name and the -1 are deliberate: on a disposed client they must raise the disposed error
// and not the argument error, which shows that the disposal check comes first. A new client
// operation belongs in this list too.
const std::vector<std::pair<const char*, std::function<void(SdiClient&)>>> AllOperations = {
    {"PageDir", [](SdiClient& C) { C.PageDir(); }},
    {"FileDir", [](SdiClient& C) { C.FileDir(); }},
    {"PageSubscribe", [](SdiClient& C) { C.PageSubscribe("p"); }},
    {"PageSubscribeOfNull", [](SdiClient& C) { C.PageSubscribe(nullptr); }},
    {"FileSubscribe", [](SdiClient& C) { C.FileSubscribe("f"); }},
    {"PageUnsubscribe", [](SdiClient& C) { C.PageUnsubscribe(-1); }},
    {"FileUnsubscribe", [](SdiClient& C) { C.FileUnsubscribe(1); }},
    {"Connect", [](SdiClient& C) { C.Connect(); }},
    {"Disconnect", [](SdiClient& C) { C.Disconnect(); }},
};

TEST_F(SdiFacade, AfterDisposeEveryOperationRaisesObjectDisposedAndNoEventArrives)
{
    m_ClientP->Dispose();
    // A second Dispose must have no effect and raise nothing.
    m_ClientP->Dispose();
    for (const auto& [NameP, Call] : AllOperations) {
        SCOPED_TRACE(NameP);
        // A lambda cannot capture a structured binding in C++17, so the call goes through an
        // ordinary reference.
        const auto& Op = Call;
        EXPECT_EQ(QmTest::Raised<ObjectDisposedException>([&] { Op(*m_ClientP); }).ObjectName(),
                  "Tavrin.QuillmorDotNet.SdiClient");
    }
    EXPECT_TRUE(Requests().empty());
    // The server notices the end of the connection some time after Dispose returns, and may see it
    // as a break or as a disconnect, so the test polls for either.
    ASSERT_TRUE(WaitFor([&] {
        for (KitEvent E : m_Kit->Events())
            if (E == KitEvent::Break || E == KitEvent::Disconnect) return true;
        return false;
    }));
    // Only the connect event from before the disposal is recorded; closing the connection must not
    // raise one of its own.
    EXPECT_EQ(m_RaisedP->Lines(), std::vector<std::string>{"ConnectEvent"});
}

} // namespace
