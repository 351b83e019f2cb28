// A PDU whose body is a given run of bytes, for stream tests that need large or exact bodies.
#pragma once

#include "ZerER/CTriPdu.h"
#include "ZerER/TriFraming.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace QmTest {

// Body bytes Seed, Seed+1, ... (mod 256) of Len bytes (at most 0xFFFF), or given bytes; encoding
// leaves them as they are.
class CBlobPdu : public CTriPdu
{
public:
    CBlobPdu(uint32_t PduID, uint32_t Len, uint8_t Seed)
        : CTriPdu(PduID, PduRequest, false), m_Buf(TriEnvReserve + TriPad4(Len))
    {
        for (uint32_t i = 0; i < Len; ++i)
            m_Buf[TriEnvReserve + i] = uint8_t(Seed + i);
        EncSize(Len);
    }
    // Exactly these body bytes, of the type the identifier's top bits give.
    CBlobPdu(uint32_t PduID, const std::vector<uint8_t>& Body)
        : CTriPdu(PduID, uint8_t((PduID >> 14) & 3), false),
          m_Buf(TriEnvReserve + TriPad4(Body.size()))
    {
        std::copy(Body.begin(), Body.end(), m_Buf.begin() + TriEnvReserve);
        EncSize(uint32_t(Body.size()));
    }
    bool Encode(void*, uint32_t) override { return true; }
    bool Decode(void*, uint32_t) override { return true; }
    uint8_t* EncDataP() override { return m_Buf.data() + TriEnvReserve; }

private:
    std::vector<uint8_t> m_Buf;
};

} // namespace QmTest
