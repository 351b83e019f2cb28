// Event<Sender, Args>: subscription order, changes during a raise, handlers that throw, and the
// owner's lock, which Add and Remove take and a raise does not hold while handlers run.
#include "Tavrin/Event.h"
#include "support/FacadeRaised.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {
using namespace Tavrin::QuillmorDotNet;

// An owner with one plain event and one carrying a code, as the public clients have.
class Owner
{
public:
    void FirePlain() { Plain.Raise(*this, EventArgs::Empty()); }
    void FireCode(int64_t Code) { Coded.Raise(*this, std::make_shared<ConnectionEventArgs>(Code)); }

    // Declared before the two events because members are built in order and destroyed in reverse,
    // so both events get a mutex that already exists and that outlives them. The two events share
    // it, so a thread holding it keeps other threads from changing either one.
    std::recursive_mutex Lock;
    Event<Owner> Plain{Lock};
    Event<Owner, ConnectionEventArgs> Coded{Lock};
};

class EventTest : public testing::Test
{
protected:
    // Subscribes a handler that appends Name to m_Calls, so the order of calls can be read back
    // afterwards. The handler also checks that the sender is the fixture's own owner and that a
    // plain event passes the shared EventArgs::Empty() object, compared by pointer. m_Calls has no
    // lock of its own, so handlers made here must not run on two threads at once; subscribing from
    // another thread is fine.
    EventToken Record(Event<Owner>& E, const std::string& Name)
    {
        return E.Add([this, Name](Owner& From, const std::shared_ptr<EventArgs>& ArgsP) {
            EXPECT_EQ(&From, &m_Owner);
            EXPECT_EQ(ArgsP, EventArgs::Empty());
            m_Calls.push_back(Name);
        });
    }
    // Clears the log first, so the result covers one raise and not what earlier raises left
    // behind. If a handler throws, the exception leaves before the copy is returned.
    std::vector<std::string> Raised()
    {
        m_Calls.clear();
        m_Owner.FirePlain();
        return m_Calls;
    }

    Owner m_Owner;
    std::vector<std::string> m_Calls;
};

using Names = std::vector<std::string>;

TEST_F(EventTest, HandlersRunInSubscriptionOrderUntilRemoved)
{
    // Raising an event without subscribers is allowed and calls nothing.
    EXPECT_TRUE(Raised().empty());
    const EventToken A = Record(m_Owner.Plain, "a");
    const EventToken B = Record(m_Owner.Plain, "b");
    const EventToken C = Record(m_Owner.Plain, "c");
    EXPECT_FALSE(m_Owner.Plain.Empty());
    EXPECT_EQ(Raised(), (Names{"a", "b", "c"}));

    EXPECT_TRUE(m_Owner.Plain.Remove(B));
    // A token is spent once it has removed its handler; a second Remove reports false and changes
    // nothing.
    EXPECT_FALSE(m_Owner.Plain.Remove(B));
    EXPECT_EQ(Raised(), (Names{"a", "c"}));
    // Subscribing again under the same name gives a new token and a place at the end. With b
    // removed the order is a, c, and the new b makes it a, c, b. The old token B must differ from
    // B2, or a stale token could remove the later subscription.
    const EventToken B2 = Record(m_Owner.Plain, "b");
    EXPECT_NE(B2, B);
    EXPECT_EQ(Raised(), (Names{"a", "c", "b"}));

    EXPECT_TRUE(m_Owner.Plain.Remove(A));
    EXPECT_TRUE(m_Owner.Plain.Remove(C));
    EXPECT_TRUE(m_Owner.Plain.Remove(B2));
    EXPECT_TRUE(m_Owner.Plain.Empty());
    EXPECT_TRUE(Raised().empty());
}

TEST_F(EventTest, TokensOfOtherEventsAndEmptyHandlersChangeNothing)
{
    const EventToken Coded = m_Owner.Coded.Add([](Owner&, const auto&) {});
    const EventToken Mine = Record(m_Owner.Plain, "a");
    // A default token belongs to no subscription, so Remove refuses it although a handler is
    // present.
    EXPECT_FALSE(m_Owner.Plain.Remove(EventToken()));
    EXPECT_FALSE(EventToken().Valid());
    // A null handler is not stored and yields the default token; otherwise the next raise would
    // call an empty function. The raise that follows therefore still reports just "a".
    EXPECT_EQ(m_Owner.Plain.Add(nullptr), EventToken());
    EXPECT_EQ(Raised(), (Names{"a"}));
    // Tokens are numbered per event: the first of each event has the same number, so a token
    // only has a meaning for the event that gave it.
    EXPECT_EQ(Coded, Mine);
    // Coded and Mine compare equal, yet removing through the Coded event leaves the handler on
    // Plain in place, as the last raise of this test shows.
    EXPECT_TRUE(m_Owner.Coded.Remove(Coded));
    EXPECT_FALSE(m_Owner.Coded.Remove(Coded));
    EXPECT_EQ(Raised(), (Names{"a"}));
}

TEST_F(EventTest, ChangesDuringARaiseTakeEffectFromTheNextRaise)
{
    // The tokens are declared ahead of the handler because it captures them by reference. They are
    // filled in after Add returns and before the first raise, so the handler reads finished
    // values.
    EventToken Second;
    EventToken Added;
    EventToken First;
    First = m_Owner.Plain.Add([&](Owner& From, const auto&) {
        m_Calls.push_back("first");
        // The handler removes itself and then goes on using its captures, so a raise has to keep
        // the callable alive until the call has returned, even when its subscription is gone.
        EXPECT_TRUE(From.Plain.Remove(First));
        EXPECT_TRUE(From.Plain.Remove(Second));
        Added = Record(From.Plain, "added");
    });
    Second = Record(m_Owner.Plain, "second");
    // The first raise works on the subscriptions as they stood when it began: "second" still runs
    // although "first" has just removed it, and "added" does not run yet. The next raise sees the
    // changed list, which holds "added" alone.
    EXPECT_EQ(Raised(), (Names{"first", "second"}));
    EXPECT_EQ(Raised(), (Names{"added"}));
    EXPECT_TRUE(m_Owner.Plain.Remove(Added));
}

TEST_F(EventTest, AThrowingHandlerPropagatesAndStopsTheRaise)
{
    Record(m_Owner.Plain, "before");
    const EventToken Thrower =
        m_Owner.Plain.Add([](Owner&, const auto&) { throw std::runtime_error("handler failed"); });
    Record(m_Owner.Plain, "after");
    // The log is cleared and read by hand here, because Raised() would be left by the exception
    // and return no list.
    m_Calls.clear();
    EXPECT_STREQ(QmTest::Raised<std::runtime_error>([&] { m_Owner.FirePlain(); }).what(),
                 "handler failed");
    EXPECT_EQ(m_Calls, (Names{"before"}));
    ASSERT_TRUE(m_Owner.Plain.Remove(Thrower));
    // The exception leaves the event usable: with the thrower removed, the handlers on both sides
    // of it run again in their old order.
    EXPECT_EQ(Raised(), (Names{"before", "after"}));
}

TEST_F(EventTest, ArgumentsReachEveryHandlerAndMayBeKept)
{
    std::shared_ptr<ConnectionEventArgs> Kept;
    std::vector<int64_t> Codes;
    m_Owner.Coded.Add([&](Owner&, const std::shared_ptr<ConnectionEventArgs>& ArgsP) {
        Codes.push_back(ArgsP->ResultCode());
        Kept = ArgsP;
    });
    m_Owner.Coded.Add([&](Owner&, const std::shared_ptr<ConnectionEventArgs>& ArgsP) {
        // Relies on subscription order: the handler above has already stored this raise's
        // arguments in Kept, so equal pointers show that both handlers get the same object and not
        // copies.
        EXPECT_EQ(ArgsP, Kept);
        Codes.push_back(ArgsP->ResultCode());
    });
    m_Owner.FireCode(0x41100401);
    m_Owner.FireCode(-1);
    // Two raises with two handlers give four entries: the first code twice, then -1 twice.
    EXPECT_EQ(Codes, (std::vector<int64_t>{0x41100401, 0x41100401, -1, -1}));
    ASSERT_TRUE(Kept);
    EXPECT_EQ(Kept->ResultCode(), -1);
    // The second raise replaced the object kept from the first, and the event holds on to no
    // arguments once a raise is over, so Kept is the sole owner.
    EXPECT_EQ(Kept.use_count(), 1);
}

TEST_F(EventTest, AddAndRemoveWaitForTheOwnersLock)
{
    std::unique_lock<std::recursive_mutex> Held(m_Owner.Lock);
    // The owner's lock is recursive: its holder may change subscriptions.
    const EventToken Mine = Record(m_Owner.Plain, "mine");
    // Recursion helps the holding thread alone, so the subscription has to come from a different
    // thread to be blocked.
    auto Adding = std::async(std::launch::async, [&] { return Record(m_Owner.Plain, "other"); });
    // The short wait cannot fail by mistake on a slow machine: a thread that has not started yet
    // also shows as a timeout.
    EXPECT_EQ(Adding.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    // The lock must be released before the future is waited for, or Add and this thread would wait
    // for each other.
    Held.unlock();
    ASSERT_EQ(Adding.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    Adding.get();
    EXPECT_EQ(Raised(), (Names{"mine", "other"}));
    EXPECT_TRUE(m_Owner.Plain.Remove(Mine));
}

TEST_F(EventTest, HandlersRunOutsideTheOwnersLock)
{
    // A handler that waits for another thread to subscribe would deadlock if the raise held
    // the lock.
    m_Owner.Plain.Add([&](Owner& From, const auto&) {
        auto Other = std::async(std::launch::async, [&] { return Record(From.Plain, "late"); });
        ASSERT_EQ(Other.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        m_Calls.push_back("waited");
    });
    // "late" was subscribed during this raise, so it is not called by it; the list holds just the
    // entry of the waiting handler.
    EXPECT_EQ(Raised(), (Names{"waited"}));
}

TEST(EventConcurrency, RaisesWhileOtherThreadsSubscribeAndUnsubscribe)
{
    Owner O;
    std::atomic<uint64_t> Calls{0};
    std::atomic<bool> Done{false};
    const EventToken Steady = O.Plain.Add([&](Owner&, const auto&) { ++Calls; });
    std::vector<std::thread> Changers;
    for (int t = 0; t < 3; ++t)
        Changers.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                // A raise may or may not meet this short-lived handler, so the total number of
                // calls is not predictable. What must hold is that each token removes its own
                // handler, even while two other threads add and remove and a fourth raises.
                const EventToken T = O.Plain.Add([&](Owner&, const auto&) { ++Calls; });
                EXPECT_TRUE(O.Plain.Remove(T));
            }
        });
    std::thread Raiser([&] {
        while (!Done.load())
            O.FirePlain();
    });
    for (auto& T : Changers)
        T.join();
    // Set after the changers are joined, so raises go on for as long as subscriptions are
    // changing.
    Done = true;
    Raiser.join();
    // Read with both kinds of thread finished, so the count no longer moves and one further raise
    // must add exactly one.
    const uint64_t Before = Calls.load();
    O.FirePlain();
    EXPECT_EQ(Calls.load(), Before + 1); // only the steady handler is left
    EXPECT_TRUE(O.Plain.Remove(Steady));
    EXPECT_TRUE(O.Plain.Empty());
}

} // namespace
