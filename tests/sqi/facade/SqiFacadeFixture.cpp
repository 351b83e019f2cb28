// The queue statistics facade fixture: its scripted answers.
#include "SqiFacadeFixture.h"

#include "ZerER/TriStart.h"
#include "support/PduTestData.h"

namespace SqiFacadeTest {

AnswerFn AnswerGeneral(uint32_t Result)
{
    // Result is captured by value because the lambda runs when a request arrives, after this
    // function has returned.
    return [Result](CQmfPool*, CTriPdu&, CTriRspTx* RspP) {
        RspP->Respond(new CSqiPdu_RspGeneral(Result, DummyArg{}, Tri_CurrentTime()));
    };
}

AnswerFn AnswerKey(uint32_t Key)
{
    return [Key](CQmfPool*, CTriPdu&, CTriRspTx* RspP) {
        RspP->Respond(new CSqiPdu_RspKey(Key, DummyArg{}, Tri_CurrentTime()));
    };
}

AnswerFn AnswerData(const QmTest::Bytes& Data)
{
    // The bytes are copied into the lambda, so a temporary such as TwoPages() may be passed. A new
    // segment is built from them for each answer.
    return [Data](CQmfPool*, CTriPdu&, CTriRspTx* RspP) {
        RspP->Respond(
            new CSqiPdu_RspGeneral(0, QmTest::Segment(Data), DummyArg{}, Tri_CurrentTime()));
    };
}

} // namespace SqiFacadeTest
