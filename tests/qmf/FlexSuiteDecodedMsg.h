// Decoded FLEX suite messages read back for the tests as plain values, every pointer checked to
// lie inside the output buffer.
#pragma once

#include "Qmf/FlexSuiteCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace QmTest {

struct FlexAddress
{
    uint32_t Type;
    std::string Text;
};

inline bool operator==(const FlexAddress& A, const FlexAddress& B)
{
    return A.Type == B.Type && A.Text == B.Text;
}

struct FlexDecoded
{
    uint32_t Status = FlexSuite_Success;
    uint32_t Kind = 0;
    uint32_t ContentType = 0;
    std::optional<std::string> Content; // empty without content
    std::vector<FlexAddress> To;
};

inline bool operator==(const FlexDecoded& A, const FlexDecoded& B)
{
    return std::tie(A.Status, A.Kind, A.ContentType, A.Content, A.To) ==
           std::tie(B.Status, B.Kind, B.ContentType, B.Content, B.To);
}

inline std::ostream& operator<<(std::ostream& Os, const FlexDecoded& D)
{
    Os << "{status " << D.Status << ", kind " << D.Kind << ", type " << D.ContentType
       << ", content " << (D.Content ? testing::PrintToString(*D.Content) : "none") << ", to";
    for (const FlexAddress& A : D.To)
        Os << " " << A.Type << ":" << testing::PrintToString(A.Text);
    return Os << "}";
}

// Whether Len bytes at P lie within the Size bytes at BaseP.
inline bool Inside(const void* P, size_t Len, const uint8_t* BaseP, size_t Size)
{
    const auto* B = static_cast<const uint8_t*>(P);
    return B >= BaseP && B <= BaseP + Size && Len <= size_t(BaseP + Size - B);
}

// The message at BaseP, which the decoder filled within Size bytes.
inline FlexDecoded ReadFlexMsg(const uint8_t* BaseP, size_t Size)
{
    const auto* MsgP = reinterpret_cast<const _FlxSuiteDecodedMsg_*>(BaseP);
    FlexDecoded D;
    D.Kind = MsgP->Kind;
    D.ContentType = MsgP->ContentType;
    EXPECT_EQ(MsgP->FromAddrP, nullptr);
    if (MsgP->ContentP) {
        EXPECT_TRUE(Inside(MsgP->ContentP, size_t{MsgP->ContentLen} + 1, BaseP, Size));
        EXPECT_EQ(MsgP->ContentP[MsgP->ContentLen], 0);
        D.Content.emplace(reinterpret_cast<const char*>(MsgP->ContentP), MsgP->ContentLen);
    } else {
        EXPECT_EQ(MsgP->ContentLen, 0u);
    }
    for (const _AddressType_* A = MsgP->ToAddrP; A; A = A->NextP) {
        if (!Inside(A, sizeof *A, BaseP, Size) || D.To.size() > Size / sizeof *A) {
            ADD_FAILURE() << "address node outside the buffer";
            break;
        }
        const size_t Room =
            Inside(A->TextP, 0, BaseP, Size) ? BaseP + Size - (uint8_t*)A->TextP : 0;
        const size_t Len = ::strnlen(A->TextP, Room);
        if (Len == Room) {
            ADD_FAILURE() << "address text not terminated inside the buffer";
            break;
        }
        D.To.push_back({A->AddrType, std::string(A->TextP, Len)});
    }
    return D;
}

using FlexParse = FlexSuiteStatus (*)(const uint8_t*, size_t, void*, size_t);

// Decodes Payload (held in a buffer of exactly its size) into a buffer of exactly Size bytes,
// so that a read or write past either is caught under ASan.
inline FlexDecoded FlexDecode(FlexParse Parse, const std::vector<uint8_t>& Payload, size_t Size)
{
    const std::vector<uint8_t> In(Payload);
    std::vector<uint8_t> Out(Size);
    FlexDecoded D;
    D.Status = Parse(In.data(), In.size(), Out.data(), Out.size());
    if (D.Status != FlexSuite_Success) return D;
    const FlexDecoded Read = ReadFlexMsg(Out.data(), Out.size());
    return {D.Status, Read.Kind, Read.ContentType, Read.Content, Read.To};
}

using FlexMeasure = size_t (*)(const uint8_t*, size_t);

// A payload and what it decodes to.
struct FlexCase
{
    const char* Name;
    std::vector<uint8_t> Payload;
    FlexDecoded Expected;
};

inline FlexDecoded FlexFails(uint32_t Status)
{
    return {Status, 0, 0, std::nullopt, {}};
}

// Each payload decodes to what it should in a buffer of its measured size, and to
// BufferTooSmall in every smaller one where it decodes at all.
template <size_t N>
void ExpectEachDecodesInItsMeasuredSize(FlexParse Parse, FlexMeasure Measure,
                                        const FlexCase (&Cases)[N])
{
    for (const FlexCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const size_t Need = Measure(C.Payload.data(), C.Payload.size());
        EXPECT_EQ(FlexDecode(Parse, C.Payload, Need), C.Expected) << "in " << Need << " bytes";
        if (C.Expected.Status != FlexSuite_Success) continue;
        for (size_t Size = 0; Size < Need; ++Size)
            EXPECT_EQ(FlexDecode(Parse, C.Payload, Size).Status, FlexSuite_BufferTooSmall) << Size;
    }
}

} // namespace QmTest
