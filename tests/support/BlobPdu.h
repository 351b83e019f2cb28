// A PDU whose body is a given run of bytes, for stream tests that need large or exact bodies.
#pragma once

#include "ZerER/CTriPdu.h"
#include "ZerER/TriFraming.h"

#include <cstdint>
#include <vector>

namespace QmTest {

// Body bytes Seed, Seed+1, ... (mod 256) of Len bytes (at most 0xFFFF); encoding leaves them as
// they are.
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
    bool Encode(void*, uint32_t) override { return true; }
    bool Decode(void*, uint32_t) override { return true; }
    uint8_t* EncDataP() override { return m_Buf.data() + TriEnvReserve; }

private:
    std::vector<uint8_t> m_Buf;
};

} // namespace QmTest
