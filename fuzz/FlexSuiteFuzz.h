// The checks both FLEX suite fuzz targets apply to a payload: it decodes in exactly its measured
// size and finds one byte less too small, and what it decodes to lies wholly inside the output
// buffer; DecodeFlexSuiteMsg never finds the size GetRequiredBufSize gives too small.
#pragma once

#include "Qmf/FlexSuiteCodec.h"
#include "fuzz/FuzzRequire.h"

#include <cstring>
#include <memory>
#include <vector>

// Every pointer of the message at BaseP lies in its Size bytes, and every text ends in them.
inline void FlexFuzzCheckInside(const uint8_t* BaseP, size_t Size)
{
    auto Inside = [&](const void* P, size_t Len) {
        const auto* B = static_cast<const uint8_t*>(P);
        return B >= BaseP && B <= BaseP + Size && Len <= size_t(BaseP + Size - B);
    };
    const auto* MsgP = reinterpret_cast<const _FlxSuiteDecodedMsg_*>(BaseP);
    FuzzRequire(!MsgP->FromAddrP, "from addresses");
    if (MsgP->ContentP) {
        FuzzRequire(Inside(MsgP->ContentP, size_t{MsgP->ContentLen} + 1), "content");
        FuzzRequire(MsgP->ContentP[MsgP->ContentLen] == 0, "content NUL");
    }
    size_t Count = 0;
    for (const _AddressType_* A = MsgP->ToAddrP; A; A = A->NextP) {
        FuzzRequire(Inside(A, sizeof *A) && ++Count <= Size / sizeof *A, "address node");
        FuzzRequire(Inside(A->TextP, 1), "address text");
        const size_t Room = BaseP + Size - reinterpret_cast<const uint8_t*>(A->TextP);
        FuzzRequire(::strnlen(A->TextP, Room) < Room, "address text NUL");
    }
}

using FlexFuzzParse = FlexSuiteStatus (*)(const uint8_t*, size_t, void*, size_t);
using FlexFuzzMeasure = size_t (*)(const uint8_t*, size_t);

// Payload is Kind followed by the fuzzer's bytes, held in a buffer of exactly its size; each
// output buffer is exactly the size tried, so ASan sees any access past either.
inline void FlexFuzzOne(uint8_t Kind, FlexFuzzParse Parse, FlexFuzzMeasure Measure,
                        const uint8_t* DataP, size_t Len)
{
    std::vector<uint8_t> In(Len + 1);
    In[0] = Kind;
    if (Len) std::memcpy(In.data() + 1, DataP, Len);

    const size_t Need = Measure(In.data(), In.size());
    FuzzRequire(Need >= sizeof(_FlxSuiteDecodedMsg_), "measured size below the header");
    std::unique_ptr<uint8_t[]> OutP(new uint8_t[Need]);
    const FlexSuiteStatus Status = Parse(In.data(), In.size(), OutP.get(), Need);
    FuzzRequire(Status == FlexSuite_Success || Status == FlexSuite_ParseError,
                "status in the measured size");
    if (Status == FlexSuite_Success) FlexFuzzCheckInside(OutP.get(), Need);

    std::unique_ptr<uint8_t[]> ShortP(new uint8_t[Need - 1]);
    const FlexSuiteStatus Short = Parse(In.data(), In.size(), ShortP.get(), Need - 1);
    FuzzRequire(Short == FlexSuite_BufferTooSmall, "status one byte short");

    const size_t Required = GetRequiredBufSize(In.data(), In.size());
    std::unique_ptr<uint8_t[]> AnyP(new uint8_t[Required]);
    FuzzRequire(DecodeFlexSuiteMsg(In.data(), In.size(), AnyP.get(), Required) == Status,
                "status in the required size");
}
