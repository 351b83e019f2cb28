// Decoding a full batch of billing records (128 records with texts) in place, against memcpy of
// the same bytes in the same run. Each iteration decodes a fresh copy, so both sides copy once.
#include "Interface/CBdiRecordSet.h"
#include "Interface/CBdiRecordSetSrc.h"
#include "Qmf/CQmfSegOda.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// The wire bytes of a batch of 128 records, each with the texts the simulator writes.
std::vector<uint8_t> Batch()
{
    CBdiRecordSetSrc Src;
    for (uint32_t i = 0; i < 128; ++i) {
        BdiRecordSrc R;
        R.Head.SequenceNum = i + 1;
        R.Head.Activity = uint32_t(BdiActivity::ActForwardMessageDelivered);
        R.Head.PAddr = 1000 + i;
        R.Dst = std::to_string(R.Head.PAddr);
        R.Src = "session 12";
        R.Msg = R.Dst + ".7";
        R.Event = "delivered";
        Src.Add(R);
    }
    TQmfRef<CTriOda> DataP;
    Src.Encode(false, 0, nullptr, &DataP);
    return std::vector<uint8_t>(DataP->DataP(), DataP->DataP() + DataP->Used());
}

void BdiDecode_Ours(benchmark::State& State)
{
    const std::vector<uint8_t> Wire = Batch();
    TQmfRef<CTriOda> DataP(new CQmfSegOda(uint32_t(Wire.size()), nullptr));
    for (auto _ : State) {
        std::memcpy(DataP->DataP(), Wire.data(), Wire.size());
        CBdiRecordSet Set(DataP);
        if (!Set.Decode()) State.SkipWithError("does not decode");
        benchmark::DoNotOptimize(Set.RecordP(127));
    }
    State.SetBytesProcessed(int64_t(State.iterations() * Wire.size()));
}

void BdiDecode_Ref(benchmark::State& State)
{
    const std::vector<uint8_t> Wire = Batch();
    std::vector<uint8_t> Dst(Wire.size());
    for (auto _ : State) {
        std::memcpy(Dst.data(), Wire.data(), Wire.size());
        benchmark::DoNotOptimize(Dst.data());
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(int64_t(State.iterations() * Wire.size()));
}

} // namespace

BENCHMARK(BdiDecode_Ours)->Name("BdiDecode/Ours");
BENCHMARK(BdiDecode_Ref)->Name("BdiDecode/Ref");
BENCHMARK_MAIN();
