// Envelope reassembly from stream bytes, and the multicast datagram head.
#include "ZerER/CTriEnvDecoder.h"

#include "Qmf/QmfAssert.h"

#include <algorithm>
#include <cstring>

// Collects one envelope at a time from stream bytes that may come in pieces of any size, then
// hands it out as a typed record in host order. The first byte fixes the envelope's size; Feed or
// Advance adds bytes until the state turns Complete or Improper. The typed getters need a Complete
// envelope of their own kind. Reset must come before the next envelope, since a finished decoder
// takes no more bytes. The multicast functions at the end work on a whole datagram and share no
// state with the decoder.
void CTriEnvDecoder::Reset()
{
    m_Have = 0;
    m_Size = 0;
    m_State = NeedMore;
}

// Asks for a single byte while the size is unknown, so that no byte of a following envelope is
// taken. For a 40-byte envelope it returns 1 and then 39.
uint32_t CTriEnvDecoder::Wanted() const
{
    if (m_State != NeedMore) return 0;
    return m_Size == 0 ? 1 : m_Size - m_Have;
}

CTriEnvDecoder::Result CTriEnvDecoder::Advance(uint32_t Count)
{
    QMF_ASSERT(Count <= Wanted());
    if (Count == 0) return m_State;
    m_Have += Count;
    if (m_Size == 0) {
        m_Size = TriEnvSize(m_Buf[0]);
        // Size 0 means the kind byte is unknown. The state sticks until Reset, as the end of such
        // an envelope cannot be found.
        if (m_Size == 0) return m_State = Improper;
    }
    if (m_Have == m_Size) m_State = Complete;
    return m_State;
}

CTriEnvDecoder::Result CTriEnvDecoder::Feed(const uint8_t* DataP, uint32_t Len, uint32_t* UsedP)
{
    uint32_t Used = 0;
    while (Used < Len && m_State == NeedMore) {
        const uint32_t Count = std::min(Wanted(), Len - Used);
        std::memcpy(WriteP(), DataP + Used, Count);
        Used += Count;
        Advance(Count);
    }
    *UsedP = Used;
    return m_State;
}

bool CTriEnvDecoder::IsPdu() const
{
    return m_State == Complete && TriIsPduEnv(Kind());
}

template <typename Env> Env CTriEnvDecoder::Get() const
{
    QMF_ASSERT(m_State == Complete && Kind() == Env::KindByte);
    Env E;
    std::memcpy(&E, m_Buf, sizeof E);
    E.FromXdr();
    return E;
}

namespace {

// Text fields come from the peer and may fill their array without a terminator; the last byte is
// overwritten so that they can be read as C strings.
template <size_t N> void Terminate(char (&FieldP)[N])
{
    FieldP[N - 1] = '\0';
}

} // namespace

TriEnv_I0 CTriEnvDecoder::EnvI0() const
{
    TriEnv_I0 E = Get<TriEnv_I0>();
    Terminate(E.AccountId);
    Terminate(E.Password);
    return E;
}

TriEnv_I1 CTriEnvDecoder::EnvI1() const
{
    TriEnv_I1 E = Get<TriEnv_I1>();
    Terminate(E.AccountId);
    Terminate(E.Password);
    return E;
}

TriEnv_A CTriEnvDecoder::EnvA() const
{
    return Get<TriEnv_A>();
}

TriEnv_R CTriEnvDecoder::EnvR() const
{
    TriEnv_R E = Get<TriEnv_R>();
    Terminate(E.Reason);
    return E;
}

template <typename Env> TriRxPduHead CTriEnvDecoder::GetPduHead() const
{
    const Env E = Get<Env>();
    // Zeroed first, so that a kind without out-of-line data or a source tag reports 0 for them.
    TriRxPduHead Rx{};
    Rx.Kind = E.Head.Kind;
    Rx.PduInfo = E.Head.PduInfo;
    Rx.PduID = E.Head.PduID;
    Rx.BodyLen = E.Head.BodyLen;
    Rx.Deadline = E.Head.Deadline;
    Rx.SerN = E.Head.SerN;
    if constexpr (Env::CarriesOda) Rx.OdaLen = E.OdaLen;
    Rx.DstTag = E.DstTag;
    if constexpr (Env::CarriesSrcTag) Rx.SrcTag = E.SrcTag;
    return Rx;
}

TriRxPduHead CTriEnvDecoder::PduHead() const
{
    QMF_ASSERT(IsPdu());
    switch (Kind()) {
    case TriEnvKind_P:
        return GetPduHead<TriEnv_P>();
    case TriEnvKind_PA:
        return GetPduHead<TriEnv_PA>();
    case TriEnvKind_PS:
        return GetPduHead<TriEnv_PS>();
    default:
        // IsPdu was asserted above, so the one PDU kind left is PAS.
        return GetPduHead<TriEnv_PAS>();
    }
}

bool TriPeekMc(const uint8_t* DataP, uint32_t Len, TriEnv_M* EnvP)
{
    // The length is tested before the kind byte is read, so an empty datagram is refused too; EnvP
    // is written only on success.
    if (Len < sizeof(TriEnv_M) || DataP[0] != TriEnvKind_M) return false;
    std::memcpy(EnvP, DataP, sizeof *EnvP);
    EnvP->FromXdr();
    return true;
}

uint32_t TriMcDatagramLen(const TriEnv_M& Env)
{
    return static_cast<uint32_t>(TriPad4(sizeof Env + Env.BodyLen));
}
