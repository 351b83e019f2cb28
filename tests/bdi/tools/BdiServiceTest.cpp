// The simulator's billing data service with native clients: records of the messages a messaging
// client sends, batches with their overflow bit and remaining count, and every record handed
// out exactly once across cut connections and a restart of the simulator.
#include "Interface/CBdiClient.h"
#include "Interface/CCmiClient.h"
#include "Interface/CmiResultCodes.h"
#include "Qmf/CQmfSegOda.h"
#include "Tavrin/BdiEnumerations.h"
#include "qmsim/CSimulator.h"
#include "support/WireBytes.h"
#include "support/tools/SimFixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Tavrin::QuillmorDotNet::BdiActivityType;
using Tavrin::QuillmorDotNet::BdiActivityTypeNames;

class CBdiTestClient : public QmTest::TLoginNoted<CBdiClient>
{
public:
    CBdiTestClient() : TLoginNoted(TQmfRef<CQmfLogSink>(), TQmfRef<CQmfLogSink>()) {}
};

class CCmiTestClient : public QmTest::TLoginNoted<CCmiClient>
{
public:
    CCmiTestClient() : TLoginNoted(TQmfRef<CQmfLogSink>(), TQmfRef<CQmfLogSink>()) {}
};

// One record as "3 ActForwardMessageQueued 1003.1 accepted" : its number, activity, message and
// event texts.
std::string RecordText(const BdiRecord& R)
{
    const char* NameP = QmfEnumName(BdiActivityTypeNames, BdiActivityType(R.Activity));
    return std::to_string(uint32_t(R.SequenceNum)) + " " + (NameP ? NameP : "?") + " " +
           std::string(R.MsgP(), R.MsgLen) + " " + std::string(R.EventP(), R.EventLen);
}

class BdiService : public QmTest::TSimTest<CBdiTestClient>
{
protected:
    // Sends a message of five bytes to PAddr: its key or its refusal's code as text.
    std::string Send(uint32_t PAddr)
    {
        if (!m_CmiP) m_CmiP = Connect<CCmiTestClient>();
        CmiMsgInfo Info{0, 77, 3, 1, 0, 0, 0};
        TQmfRef<CTriOda> PayloadP(new CQmfSegOda(5, nullptr));
        std::memcpy(PayloadP->DataP(), "hello", 5);
        CmiMessageKey Key{};
        const uint32_t Result = m_CmiP->QPMsg(CmiMsgHead::Make(PAddr, &Info), PayloadP, &Key);
        return Result ? QmTest::Hex(Result) : std::to_string(Key.DeviceId) + "." + std::to_string(Key.Msn);
    }

    // GetNext(Max): "overflow 2 left 3" and each record's text appended to *RecordsP; the code
    // as text when it fails.
    static std::string Fetch(CBdiClient& Client, uint32_t Max, std::vector<std::string>* RecordsP)
    {
        TQmfRef<CBdiRecordSet> SetP;
        if (const uint32_t Result = Client.GetNext(Max, &SetP)) return QmTest::Hex(Result);
        for (uint32_t i = 0; i < SetP->Count(); ++i)
            RecordsP->push_back(RecordText(*SetP->RecordP(i)));
        return std::string(SetP->Overflow() ? "overflow " : "") + std::to_string(SetP->Count()) +
               " left " + std::to_string(SetP->RemainingCount());
    }

    // Fetches batches of Max until Count records came: whether they did.
    static bool Collect(CBdiClient& Client, size_t Count, uint32_t Max,
                        std::vector<std::string>* RecordsP)
    {
        return WaitFor([&] {
            Fetch(Client, Max, RecordsP);
            return RecordsP->size() >= Count;
        });
    }

    TQmfRef<CCmiTestClient> m_CmiP;
};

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
    struct stat St{};
    ASSERT_EQ(::stat((DataDir() + "/bdi/billing.db").c_str(), &St), 0);
    EXPECT_EQ(St.st_mode & 0777, 0600u);
}

TEST_F(BdiService, BatchesCarryTheOverflowBitAndTheRemainingCount)
{
    auto BdiP = Connect();
    ASSERT_TRUE(BdiP);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(Send(9999), QmTest::Hex(CmiRc::NoSuchDevice));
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
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(Send(9999), QmTest::Hex(CmiRc::NoSuchDevice));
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
        if (Cut == KitFaultAction::CutBefore) EXPECT_EQ(Outcome.find("left"), std::string::npos) << Outcome;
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
