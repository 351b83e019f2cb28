// The queue statistics client against the server kit: every operation with the request it sends
// and the result it reads, refusals by the server, the argument checks, and use after disposal.
#include "Interface/CSqiPageSetSrc.h"
#include "Interface/SqiResultCodes.h"
#include "SqiFacadeFixture.h"
#include "Tavrin/GeneralException.h"
#include "Tavrin/PlatformExceptions.h"
#include "support/FacadeRaised.h"
#include "support/PduTestData.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <functional>

using namespace SqiFacadeTest;
using namespace Tavrin::QuillmorDotNet;

namespace {

// A set of two pages whose first message count is 100 + the page's number.
QmTest::Bytes TwoPages()
{
    // The set starts from a zeroed header, and each Add appends one page.
    CSqiPageSetSrc Src(SqiPageSet{});
    for (uint32_t p = 0; p < 2; ++p) {
        // Zeroing the whole page leaves the first message count as its only non-zero value, so a
        // reader that picks the wrong word shows 0 instead of 100 or 101.
        QmfStatData_Subzone Page{};
        Page.MsgTally[0].MsgCnt = 100 + p;
        Src.Add(Page);
    }
    TQmfRef<CTriOda> DataP;
    EXPECT_TRUE(Src.Encode(nullptr, &DataP));
    return QmTest::BytesOf(DataP);
}

// Gives the hour as "week/hour". A week has 168 hours, so an answer with key 170 reads as "1/2"
// and one with key 167 as "0/167".
std::string Hours(SqiClient& C, bool First)
{
    // Starting from -1 makes a result that was not written show up as "-1", which cannot be
    // mistaken for week 0 or hour 0.
    int64_t Week = -1, Hour = -1;
    if (First)
        C.GetFirstHour(&Week, &Hour);
    else
        C.GetLastHour(&Week, &Hour);
    return std::to_string(Week) + "/" + std::to_string(Hour);
}

// One row of the table: the server is given Answer, Call runs one client operation and turns its
// result into text, and both the request received and that text are compared. A new operation
// needs only a new row.
struct OperationCase
{
    const char* Name;
    std::function<std::string(SqiClient&)> Call;
    std::string Request; // as the kit received it (see SeenRequest)
    AnswerFn Answer;
    std::string Result;

    // GoogleTest finds this by argument-dependent lookup and prints the row's name in failure
    // messages instead of the bytes of the object.
    friend void PrintTo(const OperationCase& C, std::ostream* OutP) { *OutP << C.Name; }
};

class SqiOperations : public SqiFacade, public testing::WithParamInterface<OperationCase>
{
};

TEST_P(SqiOperations, SendTheirRequestAndReadTheAnswer)
{
    const OperationCase& C = GetParam();
    // The answer has to be in place before the call, because the call blocks until the server has
    // responded.
    Answer(C.Answer);
    std::string Result;
    try {
        Result = C.Call(*m_ClientP);
    } catch (const GeneralException& E) {
        // A raised failure becomes text too, so refusals and results go through the same
        // comparison. An answer of SqiRc::FileLocked, for example, must end as "raised 41900000".
        Result = "raised " + QmTest::Hex(uint32_t(E.FailCode()));
    }
    EXPECT_EQ(Result, C.Result);
    // This has to stop the test when it fails, since the next line reads element 0. It also
    // catches an operation that sends more than one request.
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].Fields, C.Request);
}

// Fetches a collection and lists the first tally's message count of each page, giving "2 pages 100
// 101" for TwoPages. Week 1, hour 2 must reach the server as 1 x 168 + 2 = 170, seen as AA in the
// request, and a Count of -1 as the 32-bit value FFFFFFFF.
std::string Pages(SqiClient& C, int64_t Week, int64_t Hour, int64_t Count)
{
    std::unique_ptr<SqiPageCltn> CltnP = C.GetPageCltn(Week, Hour, Count);
    std::string Text = std::to_string(CltnP->PageCount()) + " pages";
    for (int64_t p = 0; p < CltnP->PageCount(); ++p)
        Text +=
            " " + std::to_string(CltnP->Page(p)->SqiMsgTally(SqiMsgTallyType::FcMsgTone).MsgCnt());
    return Text;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Every, SqiOperations, testing::Values(
    OperationCase{"files", [](SqiClient& C) { auto L = C.GetFiles(); const std::string First = L->NextString().value_or("none"); return First + "," + L->NextString().value_or("end"); }, "03 v0", AnswerData({'h', '1', 0, 0}), "h1,end"},
    OperationCase{"files missing", [](SqiClient& C) { C.GetFiles(); return std::string(); }, "03 v0", AnswerGeneral(0), "raised 41100600"},
    OperationCase{"open", [](SqiClient& C) { C.FileOpen("stats"); return std::string("open"); }, "04 stats f0", AnswerGeneral(0), "open"},
    OperationCase{"open refused", [](SqiClient& C) { C.FileOpen("stats"); return std::string("open"); }, "04 stats f0", AnswerGeneral(SqiRc::FileLocked), "raised 41900000"},
    OperationCase{"first hour", [](SqiClient& C) { return Hours(C, true); }, "02 v1", AnswerKey(170), "1/2"},
    OperationCase{"last hour", [](SqiClient& C) { return Hours(C, false); }, "02 v0", AnswerKey(167), "0/167"},
    OperationCase{"hour without a key", [](SqiClient& C) { return Hours(C, false); }, "02 v0", AnswerGeneral(0), "raised 41100009"},
    OperationCase{"pages", [](SqiClient& C) { return Pages(C, 1, 2, 24); }, "00 vAA v18", AnswerData(TwoPages()), "2 pages 100 101"},
    OperationCase{"pages sent as 32 bits", [](SqiClient& C) { return Pages(C, 0, 5, -1); }, "00 v5 vFFFFFFFF", AnswerData(TwoPages()), "2 pages 100 101"},
    OperationCase{"pages refused", [](SqiClient& C) { return Pages(C, 1, 2, 3); }, "00 vAA v3", AnswerGeneral(SqiRc::AccessDenied), "raised 41900013"},
    OperationCase{"pages that do not decode", [](SqiClient& C) { return Pages(C, 1, 2, 3); }, "00 vAA v3", AnswerData(QmTest::Bytes(27, 0)), "raised 41100601"}));
// clang-format on

TEST_F(SqiFacade, ArgumentsAreCheckedBeforeAnythingIsSent)
{
    // A valid target for the reference that is not under test, so that only the null one can be
    // the cause of the error. In the checks below, the flag is false for a null argument and true
    // for one out of range.
    int64_t Value = 0;
    QmTest::ExpectArgumentError([&] { m_ClientP->FileOpen(nullptr); }, false, "fileName",
                                "fileName cannot be null.");
    QmTest::ExpectArgumentError([&] { m_ClientP->GetFirstHour(nullptr, &Value); }, false, "weekRef",
                                "weekRef cannot be null.");
    QmTest::ExpectArgumentError([&] { m_ClientP->GetLastHour(&Value, nullptr); }, false, "hourRef",
                                "hourRef cannot be null.");
    // With both references null the error names weekRef, which fixes the order of the two checks.
    QmTest::ExpectArgumentError([&] { m_ClientP->GetLastHour(nullptr, nullptr); }, false, "weekRef",
                                "weekRef cannot be null.");
    QmTest::ExpectArgumentError([&] { m_ClientP->GetPageCltn(-1, 0, 1); }, true, "week",
                                "week must be non-negative.");
    QmTest::ExpectArgumentError([&] { m_ClientP->GetPageCltn(0, -1, 1); }, true, "hour",
                                "hour must be non-negative.");
    // The server saw no request, so every check above ran on the client's side before sending.
    EXPECT_TRUE(Requests().empty());
}

TEST_F(SqiFacade, PagesWithinTheCollectionThatOutliveIt)
{
    Answer(AnswerData(TwoPages()));
    std::unique_ptr<SqiPageCltn> CltnP = m_ClientP->GetPageCltn(3, 4, 2);
    // The page numbers used below depend on this count: 2 is the first number past the end, and 1
    // is the last valid page.
    ASSERT_EQ(CltnP->PageCount(), 2);
    QmTest::ExpectArgumentError([&] { CltnP->Page(2); }, true, "pageNum",
                                "pageNum must be less than PageCount.");
    QmTest::ExpectArgumentError([&] { CltnP->Page(-1); }, true, "pageNum",
                                "pageNum must be non-negative.");
    // The page is taken before the collection is disposed, because Page raises afterwards.
    std::unique_ptr<SqiPage> PageP = CltnP->Page(1);
    CltnP->Dispose();
    EXPECT_EQ(QmTest::Raised<ObjectDisposedException>([&] { CltnP->Page(0); }).ObjectName(),
              "Tavrin.QuillmorDotNet.SqiPageCltn");
    EXPECT_EQ(PageP->SqiMsgTally(SqiMsgTallyType::FcMsgTone).MsgCnt(), 101)
        << "a page outlives its collection";
    // The second Dispose must do nothing and must not raise. Only reading the page afterwards is
    // an error.
    PageP->Dispose();
    PageP->Dispose();
    EXPECT_EQ(QmTest::Raised<ObjectDisposedException>([&] { PageP->QueueTime(); }).ObjectName(),
              "Tavrin.QuillmorDotNet.SqiPage");
}

TEST_F(SqiFacade, AfterDisposeEveryOperationRaisesObjectDisposed)
{
    m_ClientP->Dispose();
    // Real targets for the hour operations: a null reference would raise ArgumentNullException
    // before the disposal is noticed.
    int64_t Week = 0, Hour = 0;
    // The null file name and the week of -1 are arguments that a live client rejects. Here they
    // must still raise ObjectDisposedException, so for these operations the disposal is checked
    // before the arguments, unlike the references of the hour operations.
    const std::vector<std::function<void()>> Operations = {
        [&] { m_ClientP->GetFiles(); },
        [&] { m_ClientP->FileOpen("f"); },
        [&] { m_ClientP->FileOpen(nullptr); },
        [&] { m_ClientP->GetFirstHour(&Week, &Hour); },
        [&] { m_ClientP->GetLastHour(&Week, &Hour); },
        [&] { m_ClientP->GetPageCltn(-1, 0, 1); },
        [&] { m_ClientP->Connect(); },
    };
    // The object name must be the client's own in each case, which shows that the client raised
    // the error and not some object it uses.
    for (const auto& Op : Operations)
        EXPECT_EQ(QmTest::Raised<ObjectDisposedException>(Op).ObjectName(),
                  "Tavrin.QuillmorDotNet.SqiClient");
    EXPECT_THROW(m_ClientP->GetFirstHour(nullptr, &Hour), ArgumentNullException)
        << "the references are checked before the disposal";
    // Even Connect must have raised without a request reaching the server.
    EXPECT_TRUE(Requests().empty());
}

} // namespace
