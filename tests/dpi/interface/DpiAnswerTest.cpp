// Reading provisioning answers, without a connection: the general answer's value as the result,
// a count, the collection of a read decoded from its data; the transport's codes, answers of the
// wrong kind, missing, undecodable or dropped data, and memory that runs out.
#include "Interface/DpiAnswer.h"
#include "DpiTestData.h"
#include "Interface/DpiResultCodes.h"
#include "Qmf/CQmfTrashOda.h"
#include "Qmf/CQmfTrashPdu.h"
#include "Qmf/QmfResultCodes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace DpiTest;
using QmTest::Bytes;

struct AnswerCase
{
    const char* Name;
    uint32_t XactResult;
    std::function<TQmfRef<CTriPdu>()> Answer;
    std::string Outcome; // the result, then what the output holds
};

const Bytes TwoDevices = CltnWire(2, Cat(DeviceWire(7, "Smith"), DeviceWire(8, "Jones")));

TQmfRef<CTriPdu> WithData(uint32_t Value, const Bytes& Data)
{
    return General(Value, &Data);
}

TQmfRef<CTriPdu> WithTrashData()
{
    TQmfRef<CTriPdu> PduP = General(0);
    PduP->Attach(new CQmfTrashOda, true);
    return PduP;
}

TQmfRef<CTriPdu> OtherKind()
{
    return Raw(0x4001, QmTest::CWire().U32(0));
}

// The cases every output shares, with the result each gives (and Cleared after the result of
// an answer of the wrong kind); the reads' own follow.
std::vector<AnswerCase> Shared(const std::string& Value, const std::string& WrongKind,
                               const std::string& Cleared = "")
{
    auto Answer = [](uint32_t Value) { return [Value] { return General(Value); }; };
    return {
        {"time-out", TriRc::Timeout, [] { return TQmfRef<CTriPdu>(); }, Hex(TriRc::Timeout)},
        {"refused", 0, Answer(QmfRc::RowNotFound), Hex(QmfRc::RowNotFound)},
        {"answered 0", 0, Answer(0), Value},
        {"answer of another kind", 0, OtherKind, WrongKind + Cleared},
        {"no answer", 0, [] { return TQmfRef<CTriPdu>(); }, WrongKind + Cleared},
        {"answer dropped for lack of memory", 0, [] { return TQmfRef<CTriPdu>(new CQmfTrashPdu); },
         Hex(TriRc::LocalMemAllocationFail) + Cleared},
    };
}

TEST(DpiAnswer, WithoutOutputTheValueIsTheResult)
{
    for (const AnswerCase& C : Shared(Hex(0), Hex(DpiRc::UnexpectedResponse))) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(Hex(DpiAnswer(C.XactResult, C.Answer())), C.Outcome);
    }
}

TEST(DpiAnswer, ACountIsTheValueAndAFailureLeavesItAlone)
{
    std::vector<AnswerCase> Cases = Shared(Hex(0) + " 0", Hex(DpiRc::UnexpectedResponse));
    // The value of a count's answer is the count, whatever it is.
    Cases[1].Outcome = Hex(0) + " " + std::to_string(QmfRc::RowNotFound);
    Cases.push_back({"a count of 5", 0, [] { return General(5); }, Hex(0) + " 5"});
    for (const AnswerCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        uint32_t Count = 99;
        const uint32_t Result = DpiAnswer(C.XactResult, C.Answer(), &Count);
        EXPECT_EQ(Result ? Hex(Result) + (Count == 99 ? "" : " written")
                         : Hex(0) + " " + std::to_string(Count),
                  C.Outcome);
    }
}

TEST(DpiAnswer, AReadDecodesItsDataIntoANewCollection)
{
    std::vector<AnswerCase> Cases =
        Shared(Hex(TriRc::OdaMission), Hex(TriRc::UnexpectedPduID), " cleared");
    const std::vector<AnswerCase> Reads = {
        {"two devices", 0, [] { return WithData(0, TwoDevices); }, Hex(0) + " 7:Smith 8:Jones"},
        {"no devices", 0, [] { return WithData(0, CltnWire(0, {})); }, Hex(0)},
        {"refused with data", 0, [] { return WithData(QmfRc::RowNotFound, TwoDevices); },
         Hex(QmfRc::RowNotFound)},
        {"a count the data does not hold", 0,
         [] { return WithData(0, CltnWire(2, DeviceWire(7, "Smith"))); }, Hex(TriRc::OdaCorrupt)},
        {"data dropped for lack of memory", 0, WithTrashData, Hex(TriRc::LocalMemAllocationFail)},
    };
    Cases.insert(Cases.end(), Reads.begin(), Reads.end());
    for (const AnswerCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TQmfRef<TDpiCltn<DpiDevice>> Before(new TDpiCltn<DpiDevice>(0, nullptr));
        TQmfRef<TDpiCltn<DpiDevice>> OutP = Before;
        const uint32_t Result = DpiAnswer(C.XactResult, C.Answer(), nullptr, &OutP);
        std::string Text = Hex(Result);
        if (!OutP) Text += " cleared";
        if (Result == 0)
            for (uint32_t i = 0; i < OutP->CurRowCnt(); ++i)
                Text += " " + std::to_string(OutP->Row(i).DeviceId) + ":" +
                        DpiTest::Text(OutP->Row(i).LastName);
        else if (OutP && OutP != Before)
            Text += " written";
        EXPECT_EQ(Text, C.Outcome);
    }
}

TEST(DpiAnswer, ACollectionThatFindsNoRoomIsALocalAllocationFailure)
{
    TQmfRef<TDpiCltn<DpiDevice>> OutP;
    EXPECT_EQ(DpiAnswer(0, WithData(0, TwoDevices), QmfCreateMallocPool(16, false, "none"), &OutP),
              TriRc::LocalMemAllocationFail);
    EXPECT_EQ(OutP, nullptr);
}

} // namespace
