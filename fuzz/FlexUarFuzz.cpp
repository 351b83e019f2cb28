// Fuzz target: any bytes behind the UAR kind byte through the UAR parser (see FlexSuiteFuzz.h).
#include "fuzz/FlexSuiteFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* DataP, size_t Len)
{
    FlexFuzzOne(FlexSuite_UAR, ParseUAR, GetReqUARBufSize, DataP, Len);
    return 0;
}
