// Frame cutting of a connection's input.
#include "ZerER/CTriFrameReader.h"

#include "Qmf/QmfAssert.h"
#include "ZerER/TriEnvelopes.h"

#include <algorithm>
#include <cstring>

// Cuts a connection's byte stream into envelopes and PDUs and reports them to a sink. The envelope
// decoder runs until a head is complete; a PDU head then moves the state to Body and, if
// announced, to Oda, and the finished PDU returns it to Kind through this method. Bytes can be
// pushed in with Feed, or read straight into the PDU by taking NextPlace and reporting the count
// to Filled. A false from the sink stops the reading.
void CTriFrameReader::Reset()
{
    m_Env.Reset();
    m_PduP = static_cast<CTriPdu*>(nullptr);
    m_State = Kind;
    m_Expected = m_Into = m_Received = m_OdaExpected = m_OdaInto = 0;
}

uint32_t CTriFrameReader::ReadState() const
{
    if (m_State != Kind) return m_State;
    switch (m_Env.Size() == 0 ? 0 : m_Env.Kind()) {
    case TriEnvKind_R:
        return 4;
    case TriEnvKind_P:
        return 5;
    case TriEnvKind_PA:
        return 6;
    case TriEnvKind_PS:
        return 7;
    case TriEnvKind_PAS:
        return 8;
    case TriEnvKind_I0:
        return 9;
    case TriEnvKind_I1:
        return 10;
    case TriEnvKind_A:
        return 11;
    default:
        return Kind;
    }
}

bool CTriFrameReader::Feed(const uint8_t* DataP, uint32_t Len, CSink& Sink)
{
    while (Len > 0) {
        if (m_State == Body || m_State == Oda) {
            uint32_t Take = std::min(m_Expected - m_Received, Len);
            const Place To = NextPlace();
            // Without a place the bytes are beyond what the PDU can hold: they are counted and
            // skipped, so that the next envelope is still found.
            if (To.Len) {
                Take = std::min(Take, To.Len);
                std::memcpy(To.DataP, DataP, Take);
            }
            DataP += Take;
            Len -= Take;
            if (!Took(Take, Sink)) return false;
            continue;
        }
        uint32_t Used = 0;
        const CTriEnvDecoder::Result Result = m_Env.Feed(DataP, Len, &Used);
        DataP += Used;
        Len -= Used;
        if (Result == CTriEnvDecoder::Improper) {
            Sink.OnImproper(m_Env.Kind());
            return false;
        }
        if (Result == CTriEnvDecoder::NeedMore) continue;
        if (m_Env.IsPdu()) {
            if (!StartPdu(Sink)) return false;
            continue;
        }
        if (!Sink.OnEnvelope(m_Env)) return false;
        // Comes after the sink has read the envelope, since the sink gets the decoder itself and
        // not a copy.
        m_Env.Reset();
    }
    return true;
}

uint32_t CTriFrameReader::Writable() const
{
    if ((m_State != Body && m_State != Oda) || m_Received >= m_Into) return 0;
    // Out-of-line data is limited further by the memory backed so far, which GrowIfFull extends as
    // data arrives and not by the announced length.
    const uint32_t End = m_State == Body ? m_Into : std::min(m_Into, m_PduP->OdaP()->Backed());
    return End > m_Received ? End - m_Received : 0;
}

void CTriFrameReader::GrowIfFull()
{
    if (m_State != Oda || m_Received >= m_Into || Writable() != 0) return;
    if (m_PduP->OdaP()->Grow(m_Received + 1)) return;
    // Growing failed: the PDU loses its out-of-line data, and with m_Into pulled back to
    // m_Received the rest of the block is read and dropped.
    m_PduP->Attach(TQmfRef<CTriOda>(), true);
    m_Into = m_Received;
}

CTriFrameReader::Place CTriFrameReader::NextPlace()
{
    GrowIfFull();
    const uint32_t Len = Writable();
    if (Len == 0) return {nullptr, 0};
    uint8_t* DstP = m_State == Body ? m_PduP->EncDataP() : m_PduP->OdaP()->DataP();
    return {DstP + m_Received, Len};
}

bool CTriFrameReader::Filled(uint32_t Len, CSink& Sink)
{
    QMF_ASSERT(Len <= Writable());
    return Len == 0 || Took(Len, Sink);
}

bool CTriFrameReader::Took(uint32_t Len, CSink& Sink)
{
    m_Received += Len;
    return m_Received != m_Expected || Complete(Sink);
}

// A truncatable PDU takes at most its encoded size, any other at most that size padded, so that
// no announced length can write past a PDU's buffer.
bool CTriFrameReader::StartPdu(CSink& Sink)
{
    const TriRxPduHead Head = m_Env.PduHead();
    // Head is a copy, so the decoder can be cleared before the sink chooses a PDU for it.
    m_Env.Reset();
    TQmfRef<CTriPdu> PduP = Sink.OnPduHead(Head);
    if (!PduP) return false;
    Head.ApplyTo(*PduP);
    m_PduP = PduP;
    const uint32_t Capacity =
        PduP->PduTrunc() ? PduP->EncSize() : uint32_t(TriPad4(PduP->EncSize()));
    // Total is how much to read from the stream, Into how much of it may be stored. With an
    // encoded size of 10, a truncatable PDU has a capacity of 10, any other 12.
    const TriRxSplit BodySplit = TriSplitRx(Head.BodyLen, Capacity);
    m_Expected = uint32_t(BodySplit.Total);
    m_Into = BodySplit.Into;
    m_Received = 0;
    // Out-of-line data for a PDU without a place for it is read and dropped.
    const TriRxSplit OdaSplit = TriSplitRx(Head.OdaLen, PduP->OdaP() ? PduP->OdaP()->Size() : 0);
    m_OdaExpected = uint32_t(OdaSplit.Total);
    m_OdaInto = OdaSplit.Into;
    m_State = Body;
    // An empty body must be finished here: Feed would otherwise hold the PDU back until further
    // bytes arrive.
    return m_Expected != 0 || Complete(Sink);
}

// A block is complete: the out-of-line data follows the body, or the PDU is done.
bool CTriFrameReader::Complete(CSink& Sink)
{
    if (m_State == Body && m_OdaExpected != 0) {
        m_State = Oda;
        m_Expected = m_OdaExpected;
        m_Into = m_OdaInto;
        m_Received = 0;
        return true;
    }
    // Reset drops the reader's reference, so this one keeps the PDU for the sink. Resetting first
    // leaves the reader ready for the next envelope when OnPdu runs.
    TQmfRef<CTriPdu> PduP = m_PduP;
    Reset();
    return Sink.OnPdu(PduP);
}
