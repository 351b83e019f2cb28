// The input of the PDU fuzz targets: an identifier, body and out-of-line lengths (each u16, most
// significant byte first), then the body and data bytes. The PDU comes from an interface's
// factory and is filled and decoded as the transport would.
#pragma once

#include "Interface/CIfPduFactory.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriPdu.h"

#include <ace/Log_Msg.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The decoded PDU, or null when the factory refuses it or it does not decode.
inline TQmfRef<CTriPdu> FuzzReceivedPdu(CIfPduFactory& Factory, const uint8_t* DataP, size_t Len)
{
    if (Len < 6) return nullptr;
    auto U16 = [](const uint8_t* P) { return uint16_t(P[0] << 8 | P[1]); };
    // Copies what the input holds, at most Room bytes.
    auto Fill = [](uint8_t* DstP, uint32_t Room, const uint8_t* SrcP, size_t Avail) {
        std::memcpy(DstP, SrcP, std::min<size_t>(Room, Avail));
    };
    const uint16_t PduID = U16(DataP);
    const uint16_t BodyLen = U16(DataP + 2);
    const uint16_t OdaLen = U16(DataP + 4);
    DataP += 6;
    Len -= 6;
    TQmfRef<CTriPdu> PduP = Factory.NewPdu(PduID, BodyLen, OdaLen, nullptr);
    if (!PduP) return nullptr;
    Fill(PduP->EncDataP(), std::min<uint32_t>(PduP->EncSize(), BodyLen), DataP, Len);
    const size_t BodyTaken = std::min<size_t>((BodyLen + 3u) & ~3u, Len);
    if (PduP->OdaP())
        Fill(PduP->OdaP()->DataP(), std::min<uint32_t>(PduP->OdaP()->Size(), OdaLen),
             DataP + BodyTaken, Len - BodyTaken);
    if (!PduP->Decode(nullptr, 0)) return nullptr;
    return PduP;
}

// The whole of an interface's PDU target: the PDU each input becomes, from the interface's
// factory, goes to Read; inputs that the factory refuses or that do not decode stop there.
template <typename ReadT>
int FuzzPduInput(CIfPduFactory& Factory, const uint8_t* DataP, size_t Len, ReadT Read)
{
    // The factory's refusals would fill standard error.
    static const bool Quiet = (ACE_LOG_MSG->clr_flags(ACE_Log_Msg::STDERR), true);
    (void)Quiet;
    if (TQmfRef<CTriPdu> PduP = FuzzReceivedPdu(Factory, DataP, Len)) Read(PduP);
    return 0;
}

// The entry of an interface's PDU target: inputs become PDUs of the factory of the table SetFn()
// gives, which Read takes.
#define QM_PDU_FUZZ_TARGET(SetFn, Read)                                                            \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* DataP, size_t Len)                        \
    {                                                                                              \
        static CIfPduFactory Factory(SetFn(), nullptr);                                            \
        return FuzzPduInput(Factory, DataP, Len, Read);                                            \
    }

// Keeps a sum of what a target read from being optimised away.
template <typename T> void FuzzKeep(T Value)
{
    volatile T Sink = Value;
    (void)Sink;
}
