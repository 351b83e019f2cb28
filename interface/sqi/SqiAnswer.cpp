// Interpretation of queue statistics answers.
#include "Interface/SqiAnswer.h"

#include "Interface/IfAnswer.h"
#include "Interface/SqiHourKey.h"
#include "Interface/SqiPdu.h"
#include "Qmf/QmfResultCodes.h"

// Reads the answers to queue statistics requests into a result code and a key, a week and hour, a
// page set or a directory. SqiAnswerHour splits the key that SqiAnswerKey finds; page sets and
// directories go through the shared IfAnswerDecoded.
uint32_t SqiAnswerResult(uint32_t XactResult, CTriPdu* RspP)
{
    return IfAnswerResult(XactResult, RspP, CSqiPdu_RspGeneral::ID);
}

uint32_t SqiAnswerKey(uint32_t XactResult, CTriPdu* RspP, CQmfPool*, uint32_t* KeyP)
{
    *KeyP = 0;
    // A failed transaction ends here with the key already 0, and the PDU is not looked at.
    if (XactResult) return XactResult;
    if (const auto* KeyRspP = IfAnswerAs<CSqiPdu_RspKey>(RspP)) {
        *KeyP = KeyRspP->Value();
        return 0;
    }
    const auto* GenP = IfAnswerAs<CSqiPdu_RspGeneral>(RspP);
    // Success without a key counts as an error: value 0 in a general answer gives UnexpectedPduID,
    // any other value is returned itself.
    return GenP && GenP->Value() ? GenP->Value() : TriRc::UnexpectedPduID;
}

uint32_t SqiAnswerHour(uint32_t XactResult, CTriPdu* RspP, uint32_t* WeekP, uint32_t* HourP)
{
    uint32_t Key = 0;
    // SqiAnswerKey ignores its pool, so null will do. On failure Key is 0 and the week and hour
    // are those of key 0, so the caller must test the result first.
    const uint32_t Result = SqiAnswerKey(XactResult, RspP, nullptr, &Key);
    *WeekP = SqiKeyWeek(Key);
    *HourP = SqiKeyHour(Key);
    return Result;
}

uint32_t SqiAnswerPageSet(uint32_t XactResult, CTriPdu* RspP, CQmfPool* PoolP,
                          TQmfRef<CSqiPageSet>* SetP)
{
    return IfAnswerDecoded(XactResult, RspP, CSqiPdu_RspGeneral::ID, CSqiPdu_RspGeneral::ID, PoolP,
                           SetP);
}

uint32_t SqiAnswerDir(uint32_t XactResult, CTriPdu* RspP, CQmfPool* PoolP,
                      TQmfRef<CQmfStringList>* DirP)
{
    return IfAnswerDecoded(XactResult, RspP, CSqiPdu_RspGeneral::ID, CSqiPdu_RspGeneral::ID, PoolP,
                           DirP);
}
