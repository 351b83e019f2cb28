// Multicast datagrams to event PDUs.
#include "ZerER/TriMcEvent.h"

#include "ZerER/CTriEndpoint.h"
#include "ZerER/CTriEnvDecoder.h"
#include "ZerER/TriConfig.h"
#include "ZerER/TriFraming.h"

#include <cstring>

// Turns one multicast datagram into a decoded event PDU, or returns null when a check fails. The
// tag, length and PDU type are checked before the body is copied and decoded.
TQmfRef<CTriPdu> TriMcEvent(CTriEndpoint& Client, const TriEnv_M& Env, const uint8_t* DataP,
                            uint32_t Len, uint8_t* ScratchP, uint32_t ScratchSize)
{
    const TriConfig* ConfigP = Client.ConfigP();
    if (Env.Tag[0] != ConfigP->Tag[0] || Env.Tag[1] != ConfigP->Tag[1]) return nullptr;
    // The copy below trusts Env.BodyLen, so the length it implies must match the bytes received
    // exactly.
    if (Len != TriMcDatagramLen(Env)) return nullptr;
    TQmfRef<CTriPdu> PduP = Client.NewPdu(Env.PduID, Env.BodyLen, 0);
    if (!PduP || PduP->PduType() != CTriPdu::PduEvent) return nullptr;
    // A truncatable PDU takes no more than its encoded size, since a longer body could not be told
    // from a padded one. Others may fill the padding too: 10 bytes allow 12.
    const uint32_t Capacity =
        PduP->PduTrunc() ? PduP->EncSize() : uint32_t(TriPad4(PduP->EncSize()));
    if (Env.BodyLen > Capacity) return nullptr;
    std::memcpy(PduP->EncDataP(), DataP + sizeof Env, Env.BodyLen);
    if (!PduP->Decode(ScratchP, ScratchSize)) return nullptr;
    return PduP;
}
