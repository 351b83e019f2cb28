// The status display client's events from the server kit: updates and messages raised only for
// what this client subscribed to, one event each, with the values of their fields; closings
// passed on as they come; handlers that raise.
#include "SdiFacadeFixture.h"
#include "Tavrin/PlatformExceptions.h"
#include "ZerER/TriStart.h"
#include "support/FacadeRaised.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace SdiFacadeTest;
using namespace Tavrin::QuillmorDotNet;

namespace {

// Closings are passed on without any subscription, so PageClose(99) serves as an end marker: once
// its line is there, whatever was sent before it has been handled, and comparing the whole list
// also proves which updates were not raised.
TEST_F(SdiFacade, UpdatesOfPagesSubscribedThroughThisClientOnly)
{
    // Page 12 has no subscription yet, so this value of -5 must leave no line.
    SendEvent(PageUpdate({CSdiUpdate::OfSigned(12, 1, -5)}));
    EXPECT_EQ(SubscribePage(12), 12);
    // One server message carries four updates for three pages. Pages 13 and 14 are filtered out
    // update by update, and the two of page 12 become two events in the order they were sent.
    SendEvent(PageUpdate({CSdiUpdate::OfSigned(13, 1, 1), CSdiUpdate::OfDouble(12, 2, 2.5),
                          CSdiUpdate::OfString(12, 3, "up"), CSdiUpdate::OfSigned(14, 1, 1)}));
    SendEvent(PageClose(99));
    ASSERT_TRUE(m_RaisedP->WaitFor("PageCloseEvent 99"));
    EXPECT_EQ(m_RaisedP->Lines(), (std::vector<std::string>{
                                      "ConnectEvent", "UpdateListEvent 12.2 TypeDouble 2.5",
                                      "UpdateListEvent 12.3 TypeString up", "PageCloseEvent 99"}));
}

// Were a second entry kept for page 12, the single unsubscribe would leave one behind and the
// update to false would still be raised.
TEST_F(SdiFacade, SubscribingTwiceKeepsOneEntryAndOneUnsubscribeStopsTheEvents)
{
    SubscribePage(12);
    SubscribePage(12);
    SendEvent(PageUpdate({CSdiUpdate::OfBool(12, 1, true)}));
    ASSERT_TRUE(m_RaisedP->WaitFor("UpdateListEvent 12.1 TypeBool true"));
    // The last scripted answer was a number, which an unsubscription does not accept, so a general
    // answer has to be set before the call.
    Answer(AnswerGeneral(0));
    m_ClientP->PageUnsubscribe(12);
    SendEvent(PageUpdate({CSdiUpdate::OfBool(12, 1, false)}));
    // End marker again, as the dropped update leaves nothing to wait for. The largest number also
    // shows that file numbers are widened without sign: 4294967295, not -1.
    SendEvent(FileClose(0xFFFFFFFF));
    ASSERT_TRUE(m_RaisedP->WaitFor("FileCloseEvent 4294967295"));
    EXPECT_EQ(m_RaisedP->Lines(),
              (std::vector<std::string>{"ConnectEvent", "UpdateListEvent 12.1 TypeBool true",
                                        "FileCloseEvent 4294967295"}));
}

// The subscription is removed only on success. The refusal is raised as an exception and page 12
// stays subscribed, so its next update still arrives.
TEST_F(SdiFacade, AnUnsubscriptionTheServerRefusesKeepsTheEvents)
{
    SubscribePage(12);
    Answer(AnswerGeneral(0x41A00013));
    EXPECT_THROW(m_ClientP->PageUnsubscribe(12), GeneralException);
    SendEvent(PageUpdate({CSdiUpdate::OfSigned(12, 4, 7)}));
    EXPECT_TRUE(m_RaisedP->WaitFor("UpdateListEvent 12.4 TypeInt 7"));
}

// The server sends the page's values right after its answer: they are raised, since the
// number joins the subscriptions as the answer arrives.
TEST_F(SdiFacade, UpdatesThatFollowTheSubscriptionAnswerAtOnceAreRaised)
{
    // The update is sent from inside the answering function, straight after the response, so the
    // test thread gets no step of its own between the two. Were the number recorded only after
    // PageSubscribe returned, this update could be dropped.
    Answer([this](CQmfPool* PoolP, CTriPdu& Request, CTriRspTx* RspP) {
        AnswerNumber(12)(PoolP, Request, RspP);
        SendEvent(PageUpdate({CSdiUpdate::OfSigned(12, 1, 42)}));
    });
    EXPECT_EQ(m_ClientP->PageSubscribe("Status"), 12);
    EXPECT_TRUE(m_RaisedP->WaitFor("UpdateListEvent 12.1 TypeInt 42"));
}

TEST_F(SdiFacade, MessagesOfFilesSubscribedThroughThisClientOnly)
{
    Answer(AnswerNumber(5));
    EXPECT_EQ(m_ClientP->FileSubscribe("Events"), 5);
    // The handler runs on another thread than the test, so Kept is written and polled under this
    // lock.
    std::mutex KeptLock;
    std::shared_ptr<SdiClient::MsgListEventArgs> Kept;
    m_ClientP->MsgListEvent.Add(
        [&](SdiClient&, const std::shared_ptr<SdiClient::MsgListEventArgs>& A) {
            std::lock_guard<std::mutex> Guard(KeptLock);
            Kept = A;
        });
    SendEvent(FileUpdate({{6, "other"}, {5, "mine"}}));
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> Guard(KeptLock);
        return Kept != nullptr;
    }));
    // The message of file 6 is dropped. The bytes 0xFF and 0xFE that FileUpdate puts in the record
    // come back as the signed numbers -1 and -2.
    EXPECT_EQ(m_RaisedP->Lines(),
              (std::vector<std::string>{"ConnectEvent", "MsgListEvent 5 100 7 -1 -2 mine"}));
    const SdiLogMsg& Msg = Kept->LogMsg();
    EXPECT_EQ(Msg.Subject(0), 1);
    EXPECT_EQ(Msg.Subject(3), 4);
    QmTest::ExpectArgumentError([&] { Msg.Subject(4); }, true, "i",
                                "Valid index values are 0, 1, 2, and 3.");
    QmTest::ExpectArgumentError([&] { Msg.Subject(-1); }, true, "i",
                                "Valid index values are 0, 1, 2, and 3.");
    EXPECT_EQ(Msg.Message(), "mine") << "the message outlives its event";
    // Msg is a reference into the arguments that Kept still holds. Disposing the arguments
    // disposes their message too, so reading it now raises.
    Kept->Dispose();
    EXPECT_EQ(QmTest::Raised<ObjectDisposedException>([&] { Msg.Message(); }).ObjectName(),
              "Tavrin.QuillmorDotNet.SdiLogMsg");
}

// Each update is raised separately through the list of handlers. For field 1 the second handler
// throws, so the counting handler after it is skipped; for field 2 all of them run, which leaves
// Seen at 1.
TEST_F(SdiFacade, AHandlerThatRaisesStopsOnlyTheRaiseOfItsUpdate)
{
    SubscribePage(12);
    m_ClientP->UpdateListEvent.Add(
        [](SdiClient&, const std::shared_ptr<SdiClient::UpdateListEventArgs>& A) {
            if (A->Update().FieldNum() == 1) throw std::runtime_error("handler failed");
        });
    std::atomic<int> Seen{0};
    m_ClientP->UpdateListEvent.Add(
        [&](SdiClient&, const std::shared_ptr<SdiClient::UpdateListEventArgs>&) { ++Seen; });
    SendEvent(PageUpdate({CSdiUpdate::OfSigned(12, 1, 1), CSdiUpdate::OfSigned(12, 2, 2)}));
    ASSERT_TRUE(m_RaisedP->WaitFor("UpdateListEvent 12.2 TypeInt 2"));
    // The answer comes after the update on the transport thread: its handlers have run.
    Answer(AnswerNumber(4));
    EXPECT_EQ(m_ClientP->FileSubscribe("Events"), 4) << "the connection serves requests";
    EXPECT_EQ(Seen.load(), 1) << "the handler after the one that raised saw the second update only";
}

} // namespace
