// Fuzz target: SPL decoding of any bytes with a fixed key, into an output of a size the first
// byte chooses, held exactly; then the rest encoded and decoded again must come back whole.
#include "Qmf/FlexSuiteSpl.h"
#include "fuzz/FuzzRequire.h"

#include <cstring>
#include <vector>

namespace {

const FlexSuiteSplKey kKey = {0x21,
                              {0x3C, 0x11, 0x8A, 0x04, 0x5E, 0x92, 0x77, 0xD0, 0x1B, 0x66, 0xE3,
                               0x49, 0xA5, 0x0F, 0xC8, 0x32}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* DataP, size_t Len)
{
    if (Len == 0) return 0;
    const size_t Room = DataP[0] == 0xFF ? Len : DataP[0];
    const std::vector<uint8_t> In(DataP + 1, DataP + Len);
    std::vector<uint8_t> Out(Room);
    const int Got = Spl_DecodeMessage(Out.data(), Out.size(), &kKey, In.data(), In.size());
    FuzzRequire(Got >= -1 && (Got < 0 || size_t(Got) <= Room), "decoded length");
    FuzzRequire(Got < 0 || size_t(Got) + 9 <= In.size(), "longer than its input allows");

    std::vector<uint8_t> Encoded(4 + SplEncryptedLen(In.size()));
    FuzzRequire(Spl_EncodeMessage(Encoded.data(), Encoded.size(), &kKey, In.data(), In.size()) ==
                    int(Encoded.size()),
                "encoded length");
    FuzzRequire(Spl_DecodeMessage(Out.data(), Out.size(), &kKey, Encoded.data(), Encoded.size()) ==
                    (In.size() <= Room ? int(In.size()) : -1),
                "round trip length");
    FuzzRequire(In.empty() || In.size() > Room ||
                    std::memcmp(Out.data(), In.data(), In.size()) == 0,
                "round trip");
    return 0;
}
