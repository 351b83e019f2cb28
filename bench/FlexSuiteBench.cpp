// FLEX suite decoding against memcpy of the same payload bytes, in the same run: a UAR payload
// (two addresses and packed text) and a BMO payload (an address and typed text), of growing
// content lengths.
#include "Qmf/FlexSuiteCodec.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

std::vector<uint8_t> RandomText(size_t Len, uint32_t Seed)
{
    std::mt19937 Gen(Seed);
    std::vector<uint8_t> Text(Len);
    for (uint8_t& B : Text)
        B = uint8_t(Gen() & 0x7F);
    return Text;
}

// Scheme and text of two addresses, then ContentLen bytes of packed text (the length in two
// expandable-integer bytes).
std::vector<uint8_t> UarPayload(size_t ContentLen)
{
    std::vector<uint8_t> In = {0x15, 80, 2, 17, 11};
    In.insert(In.end(), {'o', 'p', '@', 'e', 'x', '.', 'c', 'o', 'm', 'x', 'y'});
    In.insert(In.end(), {21, 5, 0x55, 0x51, 0x23, 0x45, 0x67});
    In.insert(In.end(), {0, uint8_t(0x80 | ContentLen >> 7), uint8_t(ContentLen & 0x7F)});
    const std::vector<uint8_t> Text = RandomText(ContentLen, 3);
    In.insert(In.end(), Text.begin(), Text.end());
    return In;
}

// One address, then typed plain text of at most 255 bytes, or untyped text beyond.
std::vector<uint8_t> BmoPayload(size_t ContentLen)
{
    std::vector<uint8_t> In = {0xFD, 0x1A, 'E', 'o', 'p', '@', 'e', 'x', '.', 'c', 'o', 'm', 0x1F};
    if (ContentLen <= 255) In.insert(In.end(), {0x1A, 'P', '5', '5', 0xC2, uint8_t(ContentLen)});
    const std::vector<uint8_t> Text = RandomText(ContentLen, 5);
    In.insert(In.end(), Text.begin(), Text.end());
    return In;
}

void Decode(benchmark::State& State, std::vector<uint8_t> (*Payload)(size_t))
{
    const std::vector<uint8_t> In = Payload(size_t(State.range(0)));
    std::vector<uint8_t> Out(GetRequiredBufSize(In.data(), In.size()));
    for (auto _ : State) {
        const FlexSuiteStatus Status =
            DecodeFlexSuiteMsg(In.data(), In.size(), Out.data(), Out.size());
        benchmark::DoNotOptimize(Status);
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(int64_t(State.iterations() * In.size()));
}

void Copy(benchmark::State& State, std::vector<uint8_t> (*Payload)(size_t))
{
    const std::vector<uint8_t> In = Payload(size_t(State.range(0)));
    std::vector<uint8_t> Out(In.size());
    for (auto _ : State) {
        std::memcpy(Out.data(), In.data(), In.size());
        benchmark::DoNotOptimize(Out.data());
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(int64_t(State.iterations() * In.size()));
}

BENCHMARK_CAPTURE(Decode, Uar, UarPayload)->Name("FlexDecodeUar/Ours")->Arg(100)->Arg(1000);
BENCHMARK_CAPTURE(Copy, Uar, UarPayload)->Name("FlexDecodeUar/Ref")->Arg(100)->Arg(1000);
BENCHMARK_CAPTURE(Decode, Bmo, BmoPayload)->Name("FlexDecodeBmo/Ours")->Arg(100)->Arg(1000);
BENCHMARK_CAPTURE(Copy, Bmo, BmoPayload)->Name("FlexDecodeBmo/Ref")->Arg(100)->Arg(1000);

} // namespace

BENCHMARK_MAIN();
