// Byte helpers under the decoders: Exp encode/decode throughput and CRC-32 against zlib.
#include "Qmf/QmfCrc.h"
#include "Qmf/QmfExp.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// Values spread evenly over the five encoded lengths, in random order.
std::vector<uint32_t> ExpValues()
{
    // Each encoded byte carries seven bits of the value, so the length changes at powers of 2^7:
    // 127 still takes one byte, 128 takes two, and the fifth byte covers what is left of 32 bits.
    static const uint32_t Lo[5] = {0, 1u << 7, 1u << 14, 1u << 21, 1u << 28};
    static const uint32_t Hi[5] = {(1u << 7) - 1, (1u << 14) - 1, (1u << 21) - 1, (1u << 28) - 1,
                                   0xFFFFFFFF};
    // The fixed seed gives the encode and both decode benchmarks the same values.
    std::mt19937 Gen(7);
    std::vector<uint32_t> Values(4096);
    for (uint32_t& V : Values) {
        // The length is drawn before the value, because 15 of 16 evenly drawn 32-bit values are
        // 2^28 or more and would nearly all take five bytes.
        const size_t Len = Gen() % 5;
        V = std::uniform_int_distribution<uint32_t>(Lo[Len], Hi[Len])(Gen);
    }
    return Values;
}

void ExpEncode(benchmark::State& State)
{
    const std::vector<uint32_t> Values = ExpValues();
    // Sized for the longest encoding of each value, since the loop below writes without checking
    // for the end.
    std::vector<uint8_t> Buf(Values.size() * QmfExpMaxSize);
    size_t Bytes = 0;
    for (auto _ : State) {
        uint8_t* P = Buf.data();
        for (uint32_t V : Values)
            P += QmfToExp(P, V);
        Bytes = P - Buf.data();
        benchmark::DoNotOptimize(Buf.data());
        benchmark::ClobberMemory();
    }
    State.SetItemsProcessed(State.iterations() * Values.size());
    State.SetBytesProcessed(State.iterations() * Bytes);
}
BENCHMARK(ExpEncode)->Name("Exp/Encode");

void ExpDecode(benchmark::State& State, bool Bounded)
{
    const std::vector<uint32_t> Values = ExpValues();
    std::vector<uint8_t> Buf(Values.size() * QmfExpMaxSize);
    size_t Len = 0;
    for (uint32_t V : Values)
        Len += QmfToExp(Buf.data() + Len, V);
    // Cut to the bytes written, so that the decoding loop ends exactly behind the last value.
    Buf.resize(Len);
    for (auto _ : State) {
        uint32_t Sum = 0;
        for (size_t Off = 0; Off < Len;) {
            uint32_t V = 0;
            // The return value is the encoded length and the only way to find the next value, as
            // nothing separates them.
            Off += Bounded ? QmfFromExp(Buf.data() + Off, Len - Off, &V)
                           : QmfFromExp(Buf.data() + Off, &V);
            // The sum uses every decoded value, which keeps the compiler from dropping the work;
            // its wrap-around does no harm.
            Sum += V;
        }
        benchmark::DoNotOptimize(Sum);
    }
    State.SetItemsProcessed(State.iterations() * Values.size());
    State.SetBytesProcessed(State.iterations() * Len);
}
BENCHMARK_CAPTURE(ExpDecode, Unbounded, false)->Name("Exp/Decode");
BENCHMARK_CAPTURE(ExpDecode, Bounded, true)->Name("Exp/DecodeBounded");

const std::vector<uint8_t>& CrcData()
{
    static const std::vector<uint8_t> Data = [] {
        std::mt19937 Gen(3);
        std::vector<uint8_t> D(64 * 1024);
        for (uint8_t& B : D)
            B = static_cast<uint8_t>(Gen());
        return D;
    }();
    return Data;
}

template <typename F> void Crc32(benchmark::State& State, F Crc)
{
    const std::vector<uint8_t>& Data = CrcData();
    for (auto _ : State)
        benchmark::DoNotOptimize(Crc(Data.size(), Data.data()));
    State.SetBytesProcessed(State.iterations() * Data.size());
}

uint32_t OurCrc32(size_t Len, const uint8_t* DataP)
{
    return QmfGenCrc32(Len, DataP);
}

uint32_t ZlibCrc32(size_t Len, const uint8_t* DataP)
{
    // zlib inverts the CRC on entry and again on return. Starting from all ones therefore makes
    // its register begin at 0, and the last XOR takes the final inversion back, leaving a plain
    // CRC with neither inversion.
    return static_cast<uint32_t>(crc32_z(0xFFFFFFFFul, DataP, Len)) ^ 0xFFFFFFFFu;
}

BENCHMARK_CAPTURE(Crc32, Ours, OurCrc32)->Name("Crc32/Ours");
BENCHMARK_CAPTURE(Crc32, Ref, ZlibCrc32)->Name("Crc32/Ref");

} // namespace

BENCHMARK_MAIN();
