// The soak's checks fail where they must: a transaction ended twice, never or with a code not
// listed; a message taken without its billing record, a record received twice, a record of a
// message nobody took; a subscriber lost, left behind or doubled.
#include "Interface/BdiEnumTables.h"
#include "Qmf/QmfResultCodes.h"
#include "qmsoak/SoakBilling.h"
#include "qmsoak/SoakLedger.h"
#include "qmsoak/SoakSubscribers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(SoakLedger, EachTransactionEndsOnceWithSuccessOrAListedCode)
{
    CSoakLedger::CodeSets OfIface;
    OfIface[size_t(SoakIface::Cmi)] = {0x4170000F};
    CSoakLedger Ledger({TriRc::Timeout}, OfIface);
    const uint64_t Ok = Ledger.Begin(SoakIface::Ssi);
    const uint64_t TimedOut = Ledger.Begin(SoakIface::Ssi);
    const uint64_t Full = Ledger.Begin(SoakIface::Cmi);
    const uint64_t FullElsewhere = Ledger.Begin(SoakIface::Ssi);
    const uint64_t Twice = Ledger.Begin(SoakIface::Bdi);
    Ledger.Begin(SoakIface::Dpi); // never ends
    Ledger.End(Ok, 0);
    Ledger.End(TimedOut, TriRc::Timeout);
    Ledger.End(Full, 0x4170000F);
    Ledger.End(FullElsewhere, 0x4170000F);
    Ledger.End(Twice, 0);
    Ledger.End(Twice, TriRc::Timeout);
    Ledger.End(99, 0);

    const CSoakLedger::Figures F = Ledger.Tally();
    EXPECT_EQ(F.Begun[size_t(SoakIface::Ssi)], 3u);
    EXPECT_EQ(F.Doubled, 1u);
    EXPECT_EQ(F.Unknown, 1u);
    EXPECT_EQ(F.Open, 1u);
    EXPECT_EQ(Ledger.Open(), 1u);
    EXPECT_EQ(F.Unlisted, 1u);
    ASSERT_EQ(F.UnlistedSamples.size(), 1u);
    EXPECT_EQ(F.UnlistedSamples[0].first, SoakIface::Ssi);
    EXPECT_EQ((F.Ends.at({SoakIface::Ssi, TriRc::Timeout})), 1u);
}

// A billing record as a collector has it (decoded): its head, then its texts.
class CRecord
{
public:
    CRecord(uint64_t Seq, BdiActivity Activity, const std::string& Msg, const std::string& Event)
        : m_Bytes(BdiRecord::HeadSize + Msg.size() + Event.size())
    {
        BdiRecord Head{};
        Head.SequenceNum = Seq;
        Head.Activity = uint32_t(Activity);
        Head.MsgLen = uint16_t(Msg.size());
        Head.EventLen = uint16_t(Event.size());
        std::memcpy(m_Bytes.data(), &Head, BdiRecord::HeadSize);
        std::memcpy(m_Bytes.data() + BdiRecord::HeadSize, Msg.data(), Msg.size());
        std::memcpy(m_Bytes.data() + BdiRecord::HeadSize + Msg.size(), Event.data(), Event.size());
    }
    const BdiRecord& Get() const { return *reinterpret_cast<const BdiRecord*>(m_Bytes.data()); }

private:
    std::vector<uint8_t> m_Bytes;
};

TEST(SoakBilling, EveryMessageTakenHasItsRecordOnceAndNoRecordIsOfAnUnknownMessage)
{
    constexpr BdiActivity Accepted = BdiActivity::ActForwardMessageAccepted;
    CSoakBilling Billing;
    Billing.Taken(1001, 1);
    Billing.Taken(1001, 2); // its record never comes
    Billing.Unsure();       // may account for one record of a message not named
    for (const CRecord& R :
         {CRecord(1, Accepted, "1001.1", "accepted"),
          CRecord(2, BdiActivity::ActForwardMessageDelivered, "1001.1", "delivered"),
          CRecord(2, BdiActivity::ActForwardMessageDelivered, "1001.1", "delivered"),
          CRecord(3, Accepted, "1002.7", "accepted"), CRecord(4, Accepted, "1002.8", "accepted"),
          // Refusals all carry MSN 0.
          CRecord(5, BdiActivity::ActForwardMsgClosed, "1001.0", "refused"),
          CRecord(6, BdiActivity::ActForwardMsgClosed, "1001.0", "refused")})
        Billing.Received(R.Get());

    const CSoakBilling::Figures F = Billing.Check();
    EXPECT_EQ(F.Records, 7u);
    EXPECT_EQ(F.Lost, 1u);
    EXPECT_EQ(F.Doubled, 1u);
    EXPECT_EQ(F.Unknown, 1u);
}

TEST(SoakSubscribers, ASubscriberIsThereExactlyWhenItsAnswersSaySo)
{
    CSoakSubscribers S;
    S.Check(SoakSubscriber::Added, 1u);
    S.Check(SoakSubscriber::Added, 0u);
    S.Check(SoakSubscriber::Deleted, 1u);
    S.Check(SoakSubscriber::Refused, 0u);
    S.Check(SoakSubscriber::Unsure, 0u);
    S.Check(SoakSubscriber::Unsure, 2u);
    S.Check(SoakSubscriber::Added, std::nullopt);
    const CSoakSubscribers::Figures F = S.Tally();
    EXPECT_EQ(F.Checked, 7u);
    EXPECT_EQ(F.Unsure, 2u);
    EXPECT_EQ(F.Lost, 1u);
    EXPECT_EQ(F.Stale, 1u);
    EXPECT_EQ(F.Doubled, 1u);
    EXPECT_EQ(F.Unread, 1u);
}

} // namespace
