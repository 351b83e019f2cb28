// Alias-info data as a server sends it: every field is read before and after decoding without
// leaving the data, data decodes only at the layout length of its counts, and decoded data
// encodes back to the bytes received.
#include "Interface/CmiAliasData.h"
#include "Qmf/CQmfSegOda.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Reads every field and record; the sum keeps the reads from being optimised away.
uint64_t ReadAll(const CmiAliasData& Data)
{
    uint64_t Sum =
        Data.GetAliasType() + Data.GetAddress() + Data.GetFlags() + Data.GetMsgDeviceCount();
    CmiAliasData::AliasData Rec;
    for (uint32_t i = 0; Data.GetAliasRec(i, &Rec); ++i)
        Sum += Rec.Address + Rec.Flags + Rec.FirstNameView().size() + Rec.LastNameView().size();
    // No more texts than the data could hold, whatever the count says.
    const uint64_t Texts =
        std::min<uint64_t>(Data.GetCustomMCRCount(), Data.GetOda()->Used() / 16 + 1);
    for (uint32_t i = 0; i < Texts; ++i)
        Sum += Data.GetCustomMCR(i).size();
    return Sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* DataP, size_t Len)
{
    TQmfRef<CTriOda> OdaP(new CQmfSegOda(uint32_t(Len), nullptr));
    if (Len) std::memcpy(OdaP->DataP(), DataP, Len);
    TQmfRef<CmiAliasData> AliasP(new CmiAliasData(nullptr, OdaP));
    volatile uint64_t Sum = ReadAll(*AliasP);
    if (!AliasP->Decode()) {
        if (Len && std::memcmp(OdaP->DataP(), DataP, Len) != 0) __builtin_trap();
        return 0;
    }
    if (CmiAliasData::LayoutSize(AliasP->GetAliasRecCount(), AliasP->GetCustomMCRCount()) != Len)
        __builtin_trap();
    Sum = Sum + ReadAll(*AliasP);
    if (!AliasP->Encode() || std::memcmp(OdaP->DataP(), DataP, Len) != 0) __builtin_trap();
    return 0;
}
