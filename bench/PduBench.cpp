// In-place body conversion of a two-record PDU and of a long-string PDU, each against memcpy of
// the same number of bytes in the same run.
#include "Qmf/CQmfGenericPdu.h"
#include "Qmf/TQmfPdu.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

struct BenchKey
{
    uint32_t Hi;
    uint32_t Lo;
};

void QmfToXdr(BenchKey* KeyP)
{
    ::QmfToXdr(&KeyP->Hi);
    ::QmfToXdr(&KeyP->Lo);
}

void QmfFromXdr(BenchKey* KeyP)
{
    ::QmfFromXdr(&KeyP->Hi);
    ::QmfFromXdr(&KeyP->Lo);
}

using KeyAndValuePdu = TQmfPdu_TwoItem<BenchKey, uint32_t, 0x0012, 10>;
constexpr uint32_t TwoItemSize = KeyAndValuePdu::Image::NetSizeOf();
constexpr uint32_t LongStringSize = QmfPduImage_LongStringAndValue::NetSizeOf();

// The memcpy floor: the body's bytes copied once per iteration.
template <uint32_t Len> void CopyRef(benchmark::State& State)
{
    static uint8_t Src[Len], Dst[Len];
    std::memset(Src, 0x5A, Len);
    for (auto _ : State) {
        std::memcpy(Dst, Src, Len);
        benchmark::DoNotOptimize(Dst);
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(State.iterations() * Len);
}

// Encoding converts the image in place; a PDU encodes once, so the image is driven directly.
template <typename ImageT> void EncodeImage(benchmark::State& State, ImageT& Image)
{
    for (auto _ : State) {
        Image.Encode();
        benchmark::DoNotOptimize(&Image);
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(State.iterations() * ImageT::NetSizeOf());
}

// Decoding goes through the PDU's virtual Decode, as the transport calls it.
void DecodePdu(benchmark::State& State, CTriPdu& Pdu)
{
    for (auto _ : State) {
        benchmark::DoNotOptimize(Pdu.Decode(nullptr, 0));
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(State.iterations() * Pdu.EncSize());
}

void TwoItemEncodeOurs(benchmark::State& State)
{
    KeyAndValuePdu::Image Image{};
    Image.Put<0>(BenchKey{0x01020304, 0x05060708});
    Image.Put<1>(uint32_t{0x090A0B0C});
    EncodeImage(State, Image);
}

void TwoItemDecodeOurs(benchmark::State& State)
{
    TQmfRef<CTriPdu> PduP(new KeyAndValuePdu(TwoItemSize));
    DecodePdu(State, *PduP);
}

const std::string LongText(1022, 'p');

void LongStringEncodeOurs(benchmark::State& State)
{
    QmfPduImage_LongStringAndValue Image{};
    std::memcpy(Image.String, LongText.c_str(), LongText.size() + 1);
    Image.Value = 0x01020304;
    EncodeImage(State, Image);
}

// The string fills its field, so the NUL check scans all of it.
void LongStringDecodeOurs(benchmark::State& State)
{
    TQmfRef<CTriPdu> PduP(
        new CQmfPdu_LongStringAndValue(0x000F, 0, 1, 0x01020304, LongText.c_str()));
    DecodePdu(State, *PduP);
}

BENCHMARK(TwoItemEncodeOurs)->Name("PduTwoItemEncode/Ours");
BENCHMARK(CopyRef<TwoItemSize>)->Name("PduTwoItemEncode/Ref");
BENCHMARK(TwoItemDecodeOurs)->Name("PduTwoItemDecode/Ours");
BENCHMARK(CopyRef<TwoItemSize>)->Name("PduTwoItemDecode/Ref");
BENCHMARK(LongStringEncodeOurs)->Name("PduLongStringEncode/Ours");
BENCHMARK(CopyRef<LongStringSize>)->Name("PduLongStringEncode/Ref");
BENCHMARK(LongStringDecodeOurs)->Name("PduLongStringDecode/Ours");
BENCHMARK(CopyRef<LongStringSize>)->Name("PduLongStringDecode/Ref");

} // namespace

BENCHMARK_MAIN();
