// The simulator's billing data service with native clients: records of the messages a messaging
// client sends, batches with their overflow bit and remaining count, and every record handed
// out exactly once across cut connections and a restart of the simulator.
#include "BdiSimFixture.h"
#include "Interface/CmiResultCodes.h"
#include "qmsim/CSimulator.h"
#include "support/WireBytes.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using BdiService = BdiSim::BdiSimTest;

TEST_F(BdiService, RecordsOfTheMessagesSentAppearInTheDatabase)
{
    auto BdiP = Connect();
    ASSERT_TRUE(BdiP);
    EXPECT_EQ(Send(9999), QmTest::Hex(CmiRc::NoSuchDevice));
    ASSERT_EQ(Send(1003), "1003.1");
    std::vector<std::string> Records;
    ASSERT_TRUE(Collect(*BdiP, 4, 10, &Records));
    EXPECT_EQ(Records, (std::vector<std::string>{"1 ActForwardMsgClosed 9999.0 refused",
                                                 "2 ActForwardMessageAccepted 1003.1 accepted",
                                                 "3 ActForwardMessageQueued 1003.1 queued",
                                                 "4 ActForwardMessageDelivered 1003.1 delivered"}));
    struct stat St
    {
    };
    ASSERT_EQ(::stat((DataDir() + "/bdi/billing.db").c_str(), &St), 0);
    EXPECT_EQ(St.st_mode & 0777, 0600u);
}

TEST_F(BdiService, BatchesCarryTheOverflowBitAndTheRemainingCount)
{
    auto BdiP = Connect();
    ASSERT_TRUE(BdiP);
    SendRefused(5);
    std::vector<std::string> Records;
    ASSERT_TRUE(WaitFor([&] { return Fetch(*BdiP, 0, &Records) == "overflow 0 left 5"; }));
    EXPECT_EQ(Fetch(*BdiP, 2, &Records), "overflow 2 left 3");
    EXPECT_EQ(Fetch(*BdiP, 0, &Records), "overflow 0 left 3") << "the batch was received";
    EXPECT_EQ(Fetch(*BdiP, 2, &Records), "overflow 2 left 1");
    EXPECT_EQ(Fetch(*BdiP, 5, &Records), "1 left 0");
    EXPECT_EQ(Fetch(*BdiP, 5, &Records), "0 left 0");
    ASSERT_EQ(Records.size(), 5u);
    for (size_t i = 0; i < Records.size(); ++i)
        EXPECT_EQ(Records[i], std::to_string(i + 1) + " ActForwardMsgClosed 9999.0 refused");
}

// The numbers of the records, in order.
std::vector<std::string> Sorted(std::vector<std::string> Records)
{
    std::sort(Records.begin(), Records.end(), [](const std::string& A, const std::string& B) {
        return std::stoul(A) < std::stoul(B);
    });
    return Records;
}

TEST_F(BdiService, NoRecordIsLostOrRepeatedAcrossCutsAndARestart)
{
    SendRefused(6);
    std::vector<std::string> Records;
    auto BdiP = Connect();
    ASSERT_TRUE(BdiP);
    EXPECT_EQ(Fetch(*BdiP, 1, &Records), "overflow 1 left 5");
    // Each cut ends the session (the interface does not resume them): a batch whose answer
    // never left is handed out again to the client's next session, one whose answer was
    // written is not.
    for (const KitFaultAction Cut : {KitFaultAction::CutBefore, KitFaultAction::CutAfter}) {
        KitFault Fault;
        Fault.Interface = "bdi";
        Fault.PduID = 0x00;
        Fault.Action = Cut;
        Fault.Count = 1;
        m_HostP->Simulator().Faults().Add(Fault);
        const std::string Outcome = Fetch(*BdiP, 1, &Records);
        if (Cut == KitFaultAction::CutBefore) {
            EXPECT_EQ(Outcome.find("left"), std::string::npos) << Outcome;
        }
        BdiP = Connect();
        ASSERT_TRUE(BdiP);
    }
    EXPECT_EQ(Fetch(*BdiP, 2, &Records).substr(0, 10), "overflow 2");
    Restart();
    BdiP = Connect();
    ASSERT_TRUE(BdiP);
    ASSERT_TRUE(Collect(*BdiP, 6, 10, &Records)) << testing::PrintToString(Records);
    EXPECT_EQ(Fetch(*BdiP, 10, &Records), "0 left 0");
    ASSERT_EQ(Records.size(), 6u) << testing::PrintToString(Records);
    const std::vector<std::string> InOrder = Sorted(Records);
    for (size_t i = 0; i < InOrder.size(); ++i)
        EXPECT_EQ(InOrder[i], std::to_string(i + 1) + " ActForwardMsgClosed 9999.0 refused");
}

} // namespace
