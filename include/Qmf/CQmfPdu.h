// The framework's PDU base, and the template that gives a PDU its body image.
#pragma once

#include "Qmf/CQmfPoolObj.h"
#include "Qmf/QmfPduImages.h"
#include "ZerER/CTriPdu.h"

#include <cstdint>

// An extra constructor argument that tells a send constructor from a receive constructor with
// the same argument types.
struct DummyArg
{
};

// Every interface PDU derives from it and is allocated from a pool (new (PoolP) ...).
class CQmfPdu : public CTriPdu, public CQmfPoolObj, public virtual CQmfVRefObj
{
public:
    using CTriPdu::PduType;
    // Bits 15-14 of a PDU identifier: 0 request, 1 response, 2 event.
    static constexpr uint8_t PduType(uint32_t PduID)
    {
        return static_cast<uint8_t>((PduID >> 14) & 3);
    }

    // True while the body image holds wire order.
    bool Encoded() const { return m_Encoded; }

protected:
    CQmfPdu(uint32_t PduID, bool Encoded) : CTriPdu(PduID, PduType(PduID), true), m_Encoded(Encoded)
    {
    }

    bool m_Encoded;
};

// A PDU whose body is the image ImageT. Encode converts only a body in host order, so a PDU sent
// again (a replay after a resumed session) goes out unchanged; Decode always converts, once per
// received body. The image starts zero-filled, so no stale pool memory reaches the wire.
template <typename ImageT> class TQmfImagePdu : public CQmfPdu
{
public:
    bool Encode(void*, uint32_t) override
    {
        if (!m_Encoded) {
            m_Image.Encode();
            m_Encoded = true;
        }
        return true;
    }

    bool Decode(void*, uint32_t) override
    {
        const bool Ok = m_Image.Decode();
        m_Encoded = false;
        return Ok;
    }

    uint8_t* EncDataP() override { return reinterpret_cast<uint8_t*>(&m_Image) + QmfPduEnvReserve; }

protected:
    // A send PDU: host order, due at DeadlineTs.
    TQmfImagePdu(uint32_t PduID, uint32_t DeadlineTs) : CQmfPdu(PduID, false)
    {
        EncSize(ImageT::NetSizeOf());
        Deadline(DeadlineTs);
    }

    // A receive PDU for a body of Size bytes as announced by the peer.
    TQmfImagePdu(uint32_t PduID, uint32_t Size, DummyArg) : CQmfPdu(PduID, true)
    {
        EncSize(ImageT::NetSizeOf());
        BadSize(Size != ImageT::NetSizeOf());
    }

    alignas(8) ImageT m_Image{};
};
