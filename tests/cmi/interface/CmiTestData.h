// Helpers shared by the messaging tests: codes as text, out-of-line data made from bytes, and a
// PDU of any identifier whose body is given bytes.
#pragma once

#include "Qmf/CQmfPdu.h"
#include "Qmf/CQmfSegOda.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriOda.h"
#include "ZerER/CTriPdu.h"
#include "support/PduTestData.h"
#include "support/WireBytes.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace CmiTest {

constexpr DummyArg D{};

using QmTest::Hex;
using QmTest::Raw;
using QmTest::Segment;

// The data's bytes as text, "none" without data.
inline std::string Str(const CTriOda* OdaP)
{
    return OdaP ? std::string(reinterpret_cast<const char*>(OdaP->DataP()), OdaP->Used()) : "none";
}

// Value as N bytes, least significant first: the records that travel unconverted.
inline QmTest::Bytes Le(uint64_t Value, size_t N)
{
    QmTest::Bytes Out;
    for (size_t i = 0; i < N; ++i)
        Out.push_back(uint8_t(Value >> (8 * i)));
    return Out;
}

// A double's in-memory bytes, as a location carries it.
inline QmTest::Bytes LeDouble(double Value)
{
    uint64_t Bits;
    std::memcpy(&Bits, &Value, sizeof Bits);
    return Le(Bits, 8);
}

// Alias data on the wire: alias type 3, address 0x01020304, flags 0x80000001, message-device
// count 7, then Records records (address 100 + i, names "first<i>" and "last<i>", flags i) and
// the texts, "mcr<i>".
inline QmTest::Bytes AliasWire(uint32_t Records, uint32_t Texts)
{
    QmTest::CWire W;
    W.U8(3).Zeros(3).U32(0x01020304).U32(0x80000001).U32(7).U32(Records).Raw(Le(Texts, 4));
    for (uint32_t i = 0; i < Records; ++i)
        W.U32(100 + i)
            .Text("first" + std::to_string(i), 16)
            .Text("last" + std::to_string(i), 16)
            .U32(i);
    if (Records == 0) W.Zeros(40);
    for (uint32_t i = 0; i < Texts; ++i)
        W.Text("mcr" + std::to_string(i), 16);
    return W;
}

} // namespace CmiTest
