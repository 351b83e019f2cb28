// The billing data simulator fixture: messages sent, records fetched.
#include "BdiSimFixture.h"

#include "Interface/CmiResultCodes.h"
#include "Qmf/CQmfSegOda.h"
#include "Tavrin/BdiEnumerations.h"
#include "support/WaitFor.h"
#include "support/WireBytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace BdiSim {

using Tavrin::QuillmorDotNet::BdiActivityType;
using Tavrin::QuillmorDotNet::BdiActivityTypeNames;

// Drives the simulator for the tests from two sides. Send uses a messaging connection that the
// fixture keeps, while Fetch and Collect read the resulting billing records through a client the
// test passes in. Results come back as text, so a refusal or failure is compared like any other
// outcome.
std::string RecordText(const BdiRecord& R)
{
    const char* NameP = QmfEnumName(BdiActivityTypeNames, BdiActivityType(R.Activity));
    return std::to_string(uint32_t(R.SequenceNum)) + " " + (NameP ? NameP : "?") + " " +
           std::string(R.MsgP(), R.MsgLen) + " " + std::string(R.EventP(), R.EventLen);
}

std::string BdiSimTest::Send(uint32_t PAddr)
{
    // Connects on first use and keeps the client for later sends.
    if (!m_CmiP) m_CmiP = Connect<CCmiTestClient>();
    if (!m_CmiP) return "no connection";
    CmiMsgInfo Info{0, 77, 3, 1, 0, 0, 0};
    TQmfRef<CTriOda> PayloadP(new CQmfSegOda(5, nullptr));
    std::memcpy(PayloadP->DataP(), "hello", 5);
    CmiMessageKey Key{};
    const uint32_t Result = m_CmiP->QPMsg(CmiMsgHead::Make(PAddr, &Info), PayloadP, &Key);
    return Result ? QmTest::Hex(Result)
                  : std::to_string(Key.DeviceId) + "." + std::to_string(Key.Msn);
}

void BdiSimTest::SendRefused(int Count)
{
    for (int i = 0; i < Count; ++i)
        ASSERT_EQ(Send(9999), QmTest::Hex(CmiRc::NoSuchDevice));
}

std::string BdiSimTest::Fetch(CBdiClient& Client, uint32_t Max, std::vector<std::string>* RecordsP)
{
    TQmfRef<CBdiRecordSet> SetP;
    // A failed call returns before any record is read and leaves *RecordsP as it was.
    if (const uint32_t Result = Client.GetNext(Max, &SetP)) return QmTest::Hex(Result);
    for (uint32_t i = 0; i < SetP->Count(); ++i)
        RecordsP->push_back(RecordText(*SetP->RecordP(i)));
    return std::string(SetP->Overflow() ? "overflow " : "") + std::to_string(SetP->Count()) +
           " left " + std::to_string(SetP->RemainingCount());
}

// What *RecordsP already holds counts towards Count, and the last batch can take it beyond. The
// text from Fetch is dropped, so an empty batch or a failure just leads to another try.
bool BdiSimTest::Collect(CBdiClient& Client, size_t Count, uint32_t Max,
                         std::vector<std::string>* RecordsP)
{
    return WaitFor([&] {
        Fetch(Client, Max, RecordsP);
        return RecordsP->size() >= Count;
    });
}

} // namespace BdiSim
