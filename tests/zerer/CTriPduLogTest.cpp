// The retransmission log: capacity rounding, the ring, and sending again after a serial number.
#include "ZerER/CTriPduLog.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The smallest PDU the log can hold: a request with a serial number and its own logging turned
// off. The body is just the envelope reserve, so EncDataP points one past the array and nothing
// may be read or written through it.
class CNumberedPdu : public CTriPdu
{
public:
    explicit CNumberedPdu(uint32_t SerN) : CTriPdu(6, PduRequest, false) { this->SerN(SerN); }
    bool Encode(void*, uint32_t) override { return true; }
    bool Decode(void*, uint32_t) override { return true; }
    uint8_t* EncDataP() override { return m_Body + TriEnvReserve; }

private:
    uint8_t m_Body[TriEnvReserve] = {};
};

// Logs PDUs numbered First..Last.
void LogRange(CTriPduLog& Log, uint32_t First, uint32_t Last)
{
    for (uint32_t SerN = First; SerN <= Last; ++SerN)
        Log.Log(new CNumberedPdu(SerN));
}

// Lists the serial numbers from the oldest entry to the newest. It dereferences each At(i), which
// is null for a settled PDU, so use it only on logs where nothing has been settled.
std::vector<uint32_t> Held(const CTriPduLog& Log)
{
    std::vector<uint32_t> SerNs;
    for (uint32_t i = 0; i < Log.Count(); ++i)
        SerNs.push_back(Log.At(i)->SerN());
    return SerNs;
}

// Replays after SerN and returns whether it could, with the serial numbers sent in order.
std::pair<bool, std::vector<uint32_t>> ReplayAfter(const CTriPduLog& Log, uint32_t SerN)
{
    std::vector<uint32_t> Sent;
    // The callback stands in for the transmit path and only notes serial numbers. Sent is returned
    // even when Replay fails, so a test can also check that a refused replay sent nothing.
    const bool Ok =
        Log.Replay([&](const TQmfRef<CTriPdu>& PduP) { Sent.push_back(PduP->SerN()); }, SerN);
    return {Ok, Sent};
}

std::vector<uint32_t> Range(uint32_t First, uint32_t Last)
{
    std::vector<uint32_t> SerNs;
    for (uint32_t SerN = First; SerN <= Last; ++SerN)
        SerNs.push_back(SerN);
    return SerNs;
}

TEST(CTriPduLog, CapacityIsRoundedToAPowerOfTwoUpToThirtyTwo)
{
    // Each size goes up to the next power of two, so 5 gives 8 and 9 gives 16, and 32 is the
    // ceiling. Zero stays zero, which turns the log off, and 0xFFFFFFFF checks that rounding up
    // does not wrap around.
    const std::pair<uint32_t, uint32_t> Cases[] = {
        {0, 0},  {1, 1},   {2, 2},   {3, 4},   {4, 4},   {5, 8},          {8, 8},
        {9, 16}, {10, 16}, {16, 16}, {17, 32}, {40, 32}, {0xFFFFFFFF, 32}};
    for (const auto& [Max, Capacity] : Cases)
        EXPECT_EQ(CTriPduLog(Max).Capacity(), Capacity) << Max;
}

TEST(CTriPduLog, MaxTenHoldsSixteenAndTheSeventeenthDropsTheFirst)
{
    CTriPduLog Log(10);
    LogRange(Log, 1, 16);
    EXPECT_EQ(Held(Log), Range(1, 16));
    LogRange(Log, 17, 17);
    EXPECT_EQ(Held(Log), Range(2, 17));
    // Everything after 1 is still held, yet the replay is refused: the entry for the given serial
    // number must itself be in the log to count from.
    EXPECT_FALSE(ReplayAfter(Log, 1).first);
    EXPECT_EQ(ReplayAfter(Log, 2), std::make_pair(true, Range(3, 17)));
}

TEST(CTriPduLog, MaxZeroLogsNothing)
{
    CTriPduLog Log(0);
    TQmfRef<CTriPdu> PduP(new CNumberedPdu(1));
    Log.Log(PduP);
    EXPECT_EQ(Log.Count(), 0u);
    // The one reference is the test's own, so a log without capacity keeps none.
    EXPECT_EQ(PduP->RefCount(), 1u);
    EXPECT_FALSE(ReplayAfter(Log, 1).first);
    EXPECT_FALSE(ReplayAfter(Log, CTriPdu::NoSerN).first) << "what was sent is lost";
}

TEST(CTriPduLog, ReplaySendsWhatFollowsOldestFirst)
{
    CTriPduLog Log(8);
    LogRange(Log, 1, 5);
    struct Case
    {
        uint32_t After;
        bool Ok;
        std::vector<uint32_t> Sent;
    };
    const Case Cases[] = {
        {3, true, {4, 5}},
        {1, true, {2, 3, 4, 5}},
        {5, true, {}},                            // the peer has everything
        {9, false, {}},                           // never logged
        {CTriPdu::NoSerN, true, {1, 2, 3, 4, 5}}, // the peer received nothing
    };
    for (const Case& C : Cases)
        EXPECT_EQ(ReplayAfter(Log, C.After), std::make_pair(C.Ok, C.Sent)) << C.After;
}

// Answered requests are let go of but keep their places: a replay still counts from them and
// leaves them out.
TEST(CTriPduLog, SettledPdusAreReleasedAndLeftOutOfTheReplay)
{
    CTriPduLog Log(8);
    std::vector<TQmfRef<CTriPdu>> Pdus;
    for (uint32_t SerN = 1; SerN <= 5; ++SerN) {
        Pdus.push_back(new CNumberedPdu(SerN));
        Log.Log(Pdus.back());
    }
    Log.Settle(2);
    Log.Settle(4);
    // Settling a serial number that was never logged must change nothing; the counts below would
    // show a wrong release.
    Log.Settle(9);
    // Pdus[i] has serial number i + 1. Settled PDUs 2 and 4 are left with the vector's reference
    // alone, while PDU 3 still has the log's as well.
    EXPECT_EQ(Pdus[1]->RefCount(), 1u);
    EXPECT_EQ(Pdus[3]->RefCount(), 1u);
    EXPECT_EQ(Pdus[2]->RefCount(), 2u);
    EXPECT_EQ(Log.Count(), 5u);
    EXPECT_EQ(Log.At(1), nullptr);
    // The serial number outlives the released PDU in its slot, which is why a replay after 2 or 4
    // still finds its starting point.
    EXPECT_EQ(Log.SerNAt(1), 2u);
    EXPECT_EQ(ReplayAfter(Log, 1), std::make_pair(true, std::vector<uint32_t>{3, 5}));
    EXPECT_EQ(ReplayAfter(Log, 2), std::make_pair(true, std::vector<uint32_t>{3, 5}));
    EXPECT_EQ(ReplayAfter(Log, 4), std::make_pair(true, std::vector<uint32_t>{5}));
    EXPECT_EQ(ReplayAfter(Log, CTriPdu::NoSerN),
              std::make_pair(true, std::vector<uint32_t>{1, 3, 5}));
}

TEST(CTriPduLog, ReplayOfEverythingNeedsAnUnbrokenLog)
{
    CTriPduLog Log(2);
    LogRange(Log, 1, 3);
    // Three PDUs in two slots push out 1, so the log can no longer supply all that was sent. After
    // ClearLog the same request succeeds with nothing to send.
    EXPECT_FALSE(ReplayAfter(Log, CTriPdu::NoSerN).first);
    EXPECT_EQ(ReplayAfter(Log, 2), std::make_pair(true, std::vector<uint32_t>{3}));
    Log.ClearLog();
    EXPECT_EQ(ReplayAfter(Log, CTriPdu::NoSerN), std::make_pair(true, std::vector<uint32_t>{}));
}

// The endpoint's transmit path may log what it sends; the replay is not disturbed by it.
TEST(CTriPduLog, ReplayThroughATransmitPathThatLogsAgain)
{
    CTriPduLog Log(4);
    LogRange(Log, 1, 4);
    std::vector<uint32_t> Sent;
    ASSERT_TRUE(Log.Replay(
        [&](const TQmfRef<CTriPdu>& PduP) {
            Sent.push_back(PduP->SerN());
            // The log is full, so each PDU logged again overwrites the oldest slot: 1 2 3 4
            // becomes 2 3 4 2, then 3 4 2 3, then 4 2 3 4. The replay must stop at the entries
            // present when it began, or it would send its own additions.
            Log.Log(PduP);
        },
        1));
    EXPECT_EQ(Sent, Range(2, 4));
    EXPECT_EQ(Held(Log), (std::vector<uint32_t>{4, 2, 3, 4}));
}

TEST(CTriPduLog, ClearLogReleasesEveryPdu)
{
    CTriPduLog Log(32);
    TQmfRef<CTriPdu> PduP(new CNumberedPdu(1));
    // The same PDU takes a slot, and a reference, each time it is logged. Of 40 entries the last
    // 32 remain, which with PduP makes 33 references; the 8 overwritten ones must have given
    // theirs back.
    for (int i = 0; i < 40; ++i)
        Log.Log(PduP);
    EXPECT_EQ(PduP->RefCount(), 33u);
    Log.ClearLog();
    EXPECT_EQ(PduP->RefCount(), 1u);
    EXPECT_EQ(Log.Count(), 0u);
    LogRange(Log, 7, 7);
    EXPECT_EQ(Held(Log), std::vector<uint32_t>{7});
}

} // namespace
