// A batch of billing records from the client's record set.
#include "qmcli/bdi/BdiBatch.h"

#include "qmcli/bdi/BdiRecordForms.h"

using namespace Tavrin::QuillmorDotNet;

BdiBatch BdiFetchBatch(BdiClient& Client, uint32_t Max)
{
    std::unique_ptr<BdiRecordSet> SetP = Client.GetNext(Max);
    BdiBatch B;
    for (int64_t i = 0; i < SetP->Count(); ++i)
        B.Records.push_back(BdiRecordJson(*SetP->Rec(i)));
    B.Overflow = SetP->Overflow();
    B.Remaining = SetP->RemainingCount();
    return B;
}
