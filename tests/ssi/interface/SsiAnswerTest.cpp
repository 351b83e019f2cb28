// Reading answers of each listed kind and of wrong kinds, for every kind of result.
#include "Interface/SsiAnswer.h"
#include "Interface/SsiPdu.h"
#include "Interface/SsiResultCodes.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/CQmfProcBufOda.h"
#include "Qmf/CQmfSegOda.h"
#include "Qmf/QmfResultCodes.h"
#include "SsiTestData.h"
#include "support/WireBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {

using namespace SsiTest;

// Data held in a process buffer, the form SsiAnswerFile hands out; the "file 0 segment" case shows
// that the same bytes in a segment count as a missing file.
TQmfRef<CTriOda> ProcBuf(const std::string& Bytes)
{
    TQmfRef<CTriOda> OdaP(new CQmfProcBufOda(uint32_t(Bytes.size())));
    std::memcpy(OdaP->DataP(), Bytes.data(), Bytes.size());
    return OdaP;
}

// Attaches the PDU's own data again with the truncated flag set, so the bytes stay and only the
// mark differs. The PDU is changed in place: pass one that no other case uses.
TQmfRef<CTriPdu> Truncated(TQmfRef<CTriPdu> PduP)
{
    PduP->Attach(PduP->OdaP(), true);
    return PduP;
}

// A summary of one alarm in wire order, and one whose count claims two.
const std::string OneAlarm = [] {
    // 32 bytes: a 4-byte header with the count 1, then one alarm of 28 (12 of key, 4 for the
    // single byte and its padding, 12 for the last three words).
    QmTest::CWire W;
    W.U16(1).U16(0).U32(0x80000001).U32(2).U32(3).U8(4).Zeros(3).U32(5).U32(6).U32(7);
    return std::string(W.Data().begin(), W.Data().end());
}();
// The count's high byte comes first, so \0\2 reads as 2; the explicit length 4 is needed because
// the literal starts with a NUL. Two alarms would need 4 + 2 * 28 = 60 bytes, and only 32 are
// there. OneAlarm must stay defined above, as it is initialised first.
const std::string ClaimsTwo = std::string("\0\2\0\0", 4) + OneAlarm.substr(4);

// Keyed by the names the case tables use. The tests look up with operator[], which adds a null
// entry for an unknown key, so a misspelt name would silently act as "none".
std::map<std::string, TQmfRef<CTriPdu>> Answers()
{
    return {
        {"none", nullptr},
        {"general 0", new CSsiPdu_Rsp_General(0, D, 0)},
        {"general err", new CSsiPdu_Rsp_General(Err, D, 0)},
        {"general 0 text", new CSsiPdu_Rsp_General(0, Segment("No such file"), D, 0)},
        {"general 0 text+nul", new CSsiPdu_Rsp_General(0, Segment(std::string("ab\0cd", 5)), D, 0)},
        {"general 0 truncated", Truncated(new CSsiPdu_Rsp_General(0, Segment("No su"), D, 0))},
        {"general err text", new CSsiPdu_Rsp_General(Err, Segment("text"), D, 0)},
        {"general 0 alarms", new CSsiPdu_Rsp_General(0, Segment(OneAlarm), D, 0)},
        {"general 0 claims two", new CSsiPdu_Rsp_General(0, Segment(ClaimsTwo), D, 0)},
        {"file 0 image", new CSsiPdu_Rsp_File(0, ProcBuf("image"), D, 0)},
        {"file 0 truncated", Truncated(new CSsiPdu_Rsp_File(0, ProcBuf("im"), D, 0))},
        {"file 0 no data", new CSsiPdu_Rsp_File(0, D, 0)},
        {"file err image", new CSsiPdu_Rsp_File(Err, ProcBuf("image"), D, 0)},
        {"file 0 segment", new CSsiPdu_Rsp_File(0, Segment("image"), D, 0)},
        {"uid", new CSsiPdu_Rsp_Uid(0x80000005, D, 0)},
        {"index", new CSsiPdu_Rsp_CompIndex(7u, D, 0)},
        {"compat", new CSsiPdu_Rsp_CompatibilityNumber(9u, D, 0)},
        {"group", new CSsiPdu_Rsp_UserGroup(12u, D, 0)},
        {"challenge", new CSsiPdu_Rsp_Challenge(0, Segment("answer"), D, 0)},
        {"unrecognized", new CSsiPdu_Unrecognized(0x4085)},
        {"module event", new CSsiPdu_Evt_ModEvent(1, 2, D, 0)},
    };
}

struct ValueCase
{
    const char* Answer;
    // Result of the exchange itself; where it is not 0, it is also the expected result, whatever
    // the answer holds.
    uint32_t Xact;
    uint32_t Result;
    uint32_t Value;
};

TEST(SsiAnswer, ResultAndValue)
{
    auto A = Answers();
    // Success here takes a general answer: a uid is refused though it arrived intact, while text
    // attached to a general answer does not matter.
    const ValueCase NoValue[] = {
        {"general 0", 0, 0, 0},
        {"general err", 0, Err, 0},
        {"general 0 text", 0, 0, 0},
        {"general err", TriRc::Timeout, TriRc::Timeout, 0},
        {"none", 0, SsiRc::UnexpectedResponse, 0},
        {"none", TriRc::SessionEnded, TriRc::SessionEnded, 0},
        {"uid", 0, SsiRc::UnexpectedResponse, 0},
        {"file 0 image", 0, SsiRc::UnexpectedResponse, 0},
        {"unrecognized", 0, SsiRc::UnexpectedResponse, 0},
    };
    for (const ValueCase& C : NoValue)
        EXPECT_EQ(SsiAnswerResult(C.Xact, A[C.Answer]), C.Result) << C.Answer;

    // Reading a value turns this round: a general answer with result 0 is unexpected, since it
    // brings no value, but one with an error still passes its error on.
    const ValueCase AnyValue[] = {
        {"uid", 0, 0, 0x80000005},
        {"index", 0, 0, 7},
        {"compat", 0, 0, 9},
        {"group", 0, 0, 12},
        {"general err", 0, Err, 0},
        {"general 0", 0, SsiRc::UnexpectedResponse, 0},
        {"index", TriRc::NoConnection, TriRc::NoConnection, 0},
        {"none", 0, SsiRc::UnexpectedResponse, 0},
        {"file 0 image", 0, SsiRc::UnexpectedResponse, 0},
        {"challenge", 0, SsiRc::UnexpectedResponse, 0},
        {"module event", 0, SsiRc::UnexpectedResponse, 0},
    };
    for (const ValueCase& C : AnyValue) {
        // Set to a value no case expects, so the zeros in the failing rows show that the call
        // clears the output.
        uint32_t Value = 0xDEAD;
        EXPECT_EQ(SsiAnswerValue(C.Xact, A[C.Answer], &Value), C.Result) << C.Answer;
        EXPECT_EQ(Value, C.Value) << C.Answer;
    }

    // A receiver that takes only its own answer.
    const ValueCase IndexOnly[] = {
        {"index", 0, 0, 7},
        {"compat", 0, SsiRc::UnexpectedResponse, 0},
        {"uid", 0, SsiRc::UnexpectedResponse, 0},
        {"general 0", 0, SsiRc::UnexpectedResponse, 0},
        {"general err", 0, Err, 0},
    };
    for (const ValueCase& C : IndexOnly) {
        uint32_t Value = 0xDEAD;
        // The fourth argument narrows the accepted values to one identifier. "compat" then fails
        // although it carries a value, while "general err" still yields its error.
        EXPECT_EQ(SsiAnswerValue(C.Xact, A[C.Answer], &Value, CSsiPdu_Rsp_CompIndex::ID), C.Result)
            << C.Answer;
        EXPECT_EQ(Value, C.Value) << C.Answer;
    }
}

struct DataCase
{
    const char* Answer;
    uint32_t Xact;
    uint32_t Result;
    std::string Data;
};

TEST(SsiAnswer, FileAndData)
{
    auto A = Answers();
    // The rows fix which fault wins: a failed exchange over the answer, and an error result over
    // an attached image. No answer at all after a good exchange gives 0xFFFFFFFF here, not the
    // UnexpectedResponse that SsiAnswerData gives.
    const DataCase Files[] = {
        {"file 0 image", 0, 0, "image"},
        {"file 0 truncated", 0, SsiRc::FileTruncated, ""},
        {"file 0 no data", 0, SsiRc::FileMissing, ""},
        {"file err image", 0, Err, ""},
        {"file 0 segment", 0, SsiRc::FileMissing, ""},
        {"general 0", 0, SsiRc::FileMissing, ""},
        {"general err", 0, Err, ""},
        {"none", 0, 0xFFFFFFFF, ""},
        {"file 0 image", TriRc::Timeout, TriRc::Timeout, ""},
        {"uid", 0, SsiRc::UnexpectedResponse, ""},
        {"unrecognized", 0, SsiRc::UnexpectedResponse, ""},
    };
    for (const DataCase& C : Files) {
        // Starts out holding a buffer, so the null expected on failure must come from the call.
        TQmfRef<CQmfProcBuf> BufP(CQmfProcBuf::Create(1));
        EXPECT_EQ(SsiAnswerFile(C.Xact, A[C.Answer], &BufP), C.Result) << C.Answer;
        if (C.Result) {
            EXPECT_EQ(BufP, nullptr) << C.Answer;
        } else {
            ASSERT_NE(BufP, nullptr) << C.Answer;
            EXPECT_EQ(std::string(reinterpret_cast<char*>(BufP->DataP()), BufP->Used()), C.Data);
        }
    }

    // The counterpart of the file table: data has to come in a general answer, so an intact file
    // answer is unexpected here, and a general answer with result 0 but no data counts as a
    // missing file.
    const DataCase Data[] = {
        {"general 0 text", 0, 0, "No such file"},
        {"general 0 truncated", 0, SsiRc::FileTruncated, ""},
        {"general 0", 0, SsiRc::FileMissing, ""},
        {"general err text", 0, Err, ""},
        {"general 0 text", TriRc::LocalCongestion, TriRc::LocalCongestion, ""},
        {"file 0 image", 0, SsiRc::UnexpectedResponse, ""},
        {"challenge", 0, SsiRc::UnexpectedResponse, ""},
        {"none", 0, SsiRc::UnexpectedResponse, ""},
    };
    for (const DataCase& C : Data) {
        TQmfRef<CTriOda> OdaP = Segment("old");
        EXPECT_EQ(SsiAnswerData(C.Xact, A[C.Answer], &OdaP), C.Result) << C.Answer;
        if (C.Result) {
            EXPECT_EQ(OdaP, nullptr) << C.Answer;
        } else {
            ASSERT_NE(OdaP, nullptr) << C.Answer;
            EXPECT_EQ(std::string(reinterpret_cast<char*>(OdaP->DataP()), OdaP->Used()), C.Data);
        }
    }
}

TEST(SsiAnswer, Alarms)
{
    auto A = Answers();
    TQmfRef<CQmfPool> PoolP = QmfCreateMallocPool(0, false, "answer test");
    TQmfRef<CSsiAlarmSummary> SumP;
    ASSERT_EQ(SsiAnswerAlarms(0, A["general 0 alarms"], PoolP, &SumP), 0u);
    ASSERT_NE(SumP, nullptr);
    ASSERT_EQ(SumP->AlarmCount(), 1u);
    EXPECT_EQ(SumP->AlarmP(0)->Key.Code, 0x80000001u);
    EXPECT_EQ(SumP->AlarmP(0)->ChangeTime, 7u);

    // A count larger than the data allows is reported as FileMissing; FileTruncated is for data
    // that was marked as truncated.
    const DataCase Failures[] = {
        {"general 0 claims two", 0, SsiRc::FileMissing, ""},
        {"general 0", 0, SsiRc::FileMissing, ""},
        {"general 0 truncated", 0, SsiRc::FileTruncated, ""},
        {"general err text", 0, Err, ""},
        {"general 0 alarms", TriRc::Timeout, TriRc::Timeout, ""},
        {"uid", 0, SsiRc::UnexpectedResponse, ""},
        {"none", 0, SsiRc::UnexpectedResponse, ""},
    };
    for (const DataCase& C : Failures) {
        // Made anew for each case, since the call before has left the last one null.
        TQmfRef<CSsiAlarmSummary> OldP(new CSsiAlarmSummary(1, nullptr));
        EXPECT_EQ(SsiAnswerAlarms(C.Xact, A[C.Answer], PoolP, &OldP), C.Result) << C.Answer;
        EXPECT_EQ(OldP, nullptr) << C.Answer;
    }
}

TEST(SsiAnswer, ErrorTextAndMessage)
{
    auto A = Answers();
    struct TextCase
    {
        const char* Answer;
        uint32_t Xact;
        // Size of the buffer, terminator included: "No such file" with 5 gives "No s", four
        // characters and the NUL.
        size_t Len;
        bool Ok;
        std::string Text;
    };
    // On failure the call returns false yet still fills the buffer with a fallback text, cut to
    // the same limit: 10 leaves "Unable to", nine characters and the NUL. An attached text is
    // ignored when the result is an error.
    const TextCase ErrorTexts[] = {
        {"general 0 text", 0, 128, true, "No such file"},
        {"general 0 text", 0, 5, true, "No s"},
        {"general 0 text+nul", 0, 128, true, "ab"},
        {"general err text", 0, 128, false, "Unable to retrieve error text."},
        {"general 0 truncated", 0, 128, false, "Unable to retrieve error text."},
        {"general 0", 0, 128, false, "Unable to retrieve error text."},
        {"general 0 text", TriRc::Timeout, 128, false, "Unable to retrieve error text."},
        {"uid", 0, 128, false, "Unable to retrieve error text."},
        {"none", 0, 10, false, "Unable to"},
    };
    for (const TextCase& C : ErrorTexts) {
        char Buf[128];
        // Filled with non-zero bytes so that the NUL ending the compared string is one the call
        // wrote.
        std::memset(Buf, 'z', sizeof Buf);
        EXPECT_EQ(SsiAnswerErrorText(C.Xact, A[C.Answer], Buf, C.Len), C.Ok) << C.Answer;
        EXPECT_EQ(std::string(Buf), C.Text) << C.Answer;
    }
    char Untouched = 'z';
    // With a length of 0 there is no room even for the NUL, so nothing may be written.
    SsiAnswerErrorText(0, A["general 0 text"], &Untouched, 0);
    EXPECT_EQ(Untouched, 'z');

    // Unlike in SsiAnswerErrorText, the text of an error answer is used, and the failures are told
    // apart by wording: truncated data, no data, or a wrong or absent answer.
    const TextCase Messages[] = {
        {"general 0 text", 0, 128, true, "No such file"},
        {"general err text", 0, 128, true, "text"},
        {"general 0 text", 0, 3, true, "No"},
        {"general 0 truncated", 0, 128, true, "Error Retrieval Failure: Message Truncated"},
        {"general err", 0, 128, true, "Error Retrieval Failure: Message Not Received"},
        {"uid", 0, 128, true, "Error Retrieval Failure: Unexpected Response"},
        {"none", 0, 128, true, "Error Retrieval Failure: Unexpected Response"},
    };
    for (const TextCase& C : Messages) {
        char Buf[128];
        SsiAnswerMessage(A[C.Answer], Buf, C.Len);
        EXPECT_EQ(std::string(Buf), C.Text) << C.Answer;
    }
}

} // namespace
