// Fuzz target: any bytes behind the BMO kind byte through the BMO parser (see FlexSuiteFuzz.h).
#include "fuzz/FlexSuiteFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* DataP, size_t Len)
{
    FlexFuzzOne(FlexSuite_BMO, ParseBMO, GetReqBMOBufSize, DataP, Len);
    return 0;
}
