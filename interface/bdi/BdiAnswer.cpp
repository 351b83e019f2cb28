// Interpretation of billing data answers.
#include "Interface/BdiAnswer.h"

#include "Interface/BdiPdu.h"
#include "Interface/IfAnswer.h"

// Passes IfAnswerDecoded the identifiers of the record-set response and the general response, and
// returns its code unchanged.
uint32_t BdiAnswerRecordSet(uint32_t XactResult, CTriPdu* RspP, CQmfPool* PoolP,
                            TQmfRef<CBdiRecordSet>* SetP)
{
    return IfAnswerDecoded(XactResult, RspP, CBdiPdu_RspGetRecordSet::ID, CBdiPdu_RspGeneral::ID,
                           PoolP, SetP);
}
