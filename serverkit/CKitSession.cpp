// The server kit's session: receiving, the faults of requests and of their answers, cuts and
// raw bytes, general answers and the tally of the connection.
#include "serverkit/CKitSession.h"

#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriHandler.h"
#include "ZerER/CTriTask.h"
#include "ZerER/TriFraming.h"
#include "ZerER/TriStart.h"
#include "serverkit/CKitServer.h"
#include "serverkit/KitLater.h"

#include <algorithm>
#include <utility>

// Faults reach the wire along two paths that meet in _Tx. A fault on an answer is stored by
// TakeFault under the request's serial number until a response with that number is transmitted; a
// fault on a PDU of the session's own is held by _PostReq only while that PDU is being posted. _Tx
// looks for the posted fault first, then the answer's, then a pending cut, and otherwise transmits
// plainly. Sends that carry out a fault call the base class's _Tx by its qualified name, so they
// do not pass these checks again.
CKitSession::CKitSession(CKitServer* KitP, const char* AcctIDP, const char* AcctPWP,
                         const char* PeerP, uint32_t SessionID, const TriConfig* ConfigP)
    : CTriServer(AcctIDP, AcctPWP, PeerP, SessionID, ConfigP, KitP->PoolP(), KitP->LogP(),
                 KitP->MainLogP()),
      m_KitP(KitP)
{
}

TQmfRef<CTriPdu> CKitSession::NewPdu(uint32_t PduID, uint32_t PduLen, uint32_t OdaLen)
{
    return m_KitP->NewPdu(*this, PduID, PduLen, OdaLen);
}

void CKitSession::Notify_Req(TQmfRef<CTriPdu> PduP, CTriRspTx* RspP, bool LocalCongestion)
{
    // A null RspP marks an event, which takes no answer. The conditional yields the counter
    // itself, so exactly one of the two is raised.
    ++(RspP ? m_Tally.Requests : m_Tally.Events);
    m_KitP->Record(RspP ? KitEvent::Request : KitEvent::Event);
    // Counting and recording come first, so a request that its fault drops or answers still shows
    // in the tally.
    if (RspP && TakeFault(*PduP, *RspP)) return;
    m_KitP->Dispatch(*this, PduP, RspP, LocalCongestion);
}

void CKitSession::Notify_Disconnect(uint32_t Result)
{
    // Stored before the hook runs, so that the hook can already read DisconnectResult().
    m_DisconnectResult = Result;
    m_AnswerFaults.clear();
    m_KitP->SessionEvent(*this, KitEvent::Disconnect, Result);
    // Lowered only after the hook, which can thus tell an end that follows a break (already false)
    // from one on a live connection.
    m_Connected = false;
}

void CKitSession::Notify_Break()
{
    m_KitP->SessionEvent(*this, KitEvent::Break, 0);
    m_Connected = false;
}

void CKitSession::Notify_Reconnect()
{
    m_Connected = true;
    // The tally is cleared and the flag raised before the hook, so the hook sees the new
    // connection with zero counts.
    m_Tally = KitTally();
    m_KitP->SessionEvent(*this, KitEvent::Reconnect, 0);
}

void CKitSession::CutNow()
{
    if (CTriHandler* HandlerP = _HandlerP()) HandlerP->HandleFailure(TriRc::TransportFailure);
}

void CKitSession::SendRaw(const std::vector<uint8_t>& Bytes)
{
    CTriHandler* HandlerP = _HandlerP();
    if (!HandlerP || Bytes.empty()) return;
    // Input longer than MaxRaw is shortened, not refused.
    HandlerP->TxRaw(Bytes.data(), uint32_t(std::min<size_t>(Bytes.size(), KitFault::MaxRaw)));
}

bool CKitSession::AnswerGeneral(CTriRspTx& Rsp, uint32_t Result)
{
    TQmfRef<CTriPdu> PduP = m_KitP->GeneralResponse(Result);
    return PduP && Rsp.Respond(PduP);
}

void CKitSession::AnswerUnsupported(const CTriPdu& Request, CTriRspTx& Rsp)
{
    const uint32_t Code = m_KitP->Protocol().Unsupported;
    // Counted and logged whether or not a general response can be made, since the result of
    // AnswerGeneral is not looked at.
    ++m_Tally.Unsupported;
    LogEvent('i', "request 0x%04x not supported: answered %08x", Request.PduID(), Code);
    AnswerGeneral(Rsp, Code);
}

bool CKitSession::TakeFault(const CTriPdu& Request, CTriRspTx& Rsp)
{
    // A serial number comes back once its earlier request is done with.
    m_AnswerFaults.erase(Rsp.SerN());
    std::optional<KitFault> FaultP =
        m_KitP->Faults().Take(m_KitP->Protocol().InterfaceP(), Request.PduID());
    if (!FaultP) return false;
    m_KitP->CountFault();
    LogEvent('i', "fault on request 0x%04x: %s", Request.PduID(),
             KitFaultActionName(FaultP->Action));
    switch (FaultP->Action) {
    case KitFaultAction::Answer:
        AnswerGeneral(Rsp, FaultP->Code);
        return true;
    case KitFaultAction::Drop:
        return true;
    default:
        // These faults act on the answer, so the request is dispatched as usual while the fault
        // waits for _Tx to meet a response with this serial number.
        m_AnswerFaults[Rsp.SerN()] = std::move(*FaultP);
        return false;
    }
}

void CKitSession::_PostReq(TQmfRef<CTriPdu> PduP, CTriRspRx* RspP)
{
    // In any other state the list is not asked, so no fault is taken for a PDU posted then.
    if (ServerState() == TriServerState_Active) {
        m_PostingFault = m_KitP->Faults().Take(m_KitP->Protocol().InterfaceP(), PduP->PduID());
        if (m_PostingFault && m_PostingFault->Action == KitFaultAction::Answer)
            m_PostingFault.reset();
        // Kept only to compare addresses in _Tx; PduP holds the PDU for the length of the call.
        m_PostingP = PduP.Get();
    }
    CTriServer::_PostReq(PduP, RspP);
    // Clearing both here ties the fault to this one post: if the base class transmitted nothing, a
    // later transmission of the PDU goes out without it.
    m_PostingP = nullptr;
    m_PostingFault.reset();
}

void CKitSession::_Tx(TQmfRef<CTriPdu> PduP)
{
    if (m_PostingFault && PduP.Get() == m_PostingP) {
        const KitFault Fault = std::move(*m_PostingFault);
        // Moving out of an optional leaves it engaged, so without the reset a second transmission
        // during the same post would act on an emptied fault.
        m_PostingFault.reset();
        m_KitP->CountFault();
        LogEvent('i', "fault on own %s 0x%04x: %s", PduP->PduTypeNameP(), PduP->PduID(),
                 KitFaultActionName(Fault.Action));
        // A dropped one stays in the retransmission log, as if the network had lost it.
        if (Fault.Action != KitFaultAction::Drop) TxFaulty(PduP, Fault);
        return;
    }
    // The type is tested because the serial number alone does not show that a PDU is an answer.
    if (!m_AnswerFaults.empty() && PduP->PduType() == CTriPdu::PduResponse) {
        const auto It = m_AnswerFaults.find(PduP->SerN());
        if (It != m_AnswerFaults.end()) {
            const KitFault Fault = std::move(It->second);
            // Erased before sending, so the fault strikes once and a retransmission of the answer
            // goes out whole.
            m_AnswerFaults.erase(It);
            TxFaulty(PduP, Fault);
            return;
        }
    }
    // When TxCut finds no logged-in connection it returns false and m_CutBytes stays set, so the
    // cut waits for a later frame.
    if (m_CutBytes != 0 && TxCut(*PduP, m_CutBytes)) {
        m_CutBytes = 0;
        return;
    }
    CTriServer::_Tx(PduP);
}

void CKitSession::TxFaulty(TQmfRef<CTriPdu> PduP, const KitFault& Fault)
{
    CTriHandler* HandlerP = _HandlerP();
    switch (Fault.Action) {
    case KitFaultAction::Delay: {
        // The references in the closure keep session and PDU alive until the timer runs or is
        // dropped; the session may have ended meanwhile, hence the state test.
        TQmfRef<CKitSession> SelfP(this);
        KitRunLater(Fault.Ms, [SelfP, PduP] {
            if (SelfP->ServerState() != TriServerState_Ended) SelfP->CTriServer::_Tx(PduP);
        });
        return;
    }
    case KitFaultAction::CutBefore:
        CutNow();
        break;
    case KitFaultAction::CutAfter:
        CTriServer::_Tx(PduP);
        if (HandlerP && HandlerP->ConnectState() == CTriHandler::ConnectState_LoggedIn)
            HandlerP->FailWhenSent(TriRc::TransportFailure);
        return;
    case KitFaultAction::CutMidFrame:
        // Without a logged-in connection nothing was cut, and the PDU takes the ordinary
        // transmission below.
        if (TxCut(*PduP, Fault.Bytes, Fault.Draw)) return;
        break;
    case KitFaultAction::Malformed:
        SendRaw(Fault.Raw);
        return;
    default:
        break;
    }
    CTriServer::_Tx(PduP);
}

namespace {

// Writes the first Len bytes of Block in raw cells; what is left of Len.
uint64_t TxPrefix(CTriHandler& Handler, const TriTxBlock& Block, uint64_t Len)
{
    const uint64_t Here = std::min<uint64_t>(Len, Block.Len);
    // A block longer than one envelope goes out in several parts. With Len 20 and a block of 12,
    // 12 bytes are written and 8 are returned for the next block.
    for (uint64_t Done = 0; Done < Here;) {
        const uint32_t Part = uint32_t(std::min<uint64_t>(Here - Done, CTriTxCell::EnvelopeSize));
        Handler.TxRaw(Block.DataP + Done, Part);
        Done += Part;
    }
    return Len - Here;
}

} // namespace

// A cut frame still counts as sent: the session logs it, and a resumed session sends it again.
bool CKitSession::TxCut(CTriPdu& Pdu, uint32_t Bytes, uint32_t Draw)
{
    CTriHandler* HandlerP = _HandlerP();
    if (!HandlerP || HandlerP->ConnectState() != CTriHandler::ConnectState_LoggedIn) return false;
    CTriTask* TaskP = Tri_TaskP();
    const TriTxFrame Frame = TriEncodeTx(Pdu, TaskP->WorkP(), TaskP->WorkSize());
    // Up to the frame's last byte that is not padding: a cut before it leaves the frame short.
    const CTriOda* OdaP = Pdu.OdaP();
    // With data the whole head counts, since data follows it; without data only the encoded part
    // of the head does.
    const uint64_t FrameLen = OdaP && OdaP->Used() != 0
                                  ? uint64_t(Frame.Head.Len) + OdaP->Used()
                                  : uint64_t(TriEnvSize(TriTxEnvKind(Pdu))) + Pdu.EncSize();
    // The stream writes raw bytes in words: a cut ends on a word's end, before the last byte.
    constexpr uint64_t Word = 4;
    // Draw % Words needs at least one word, so a frame of five bytes or more. For FrameLen 22,
    // Words is 5 and the longest cut 20: Bytes 9 rounds up to 12, Bytes 100 is held to 20, and
    // AnyByte with Draw 7 gives 4 * (1 + 2) = 12.
    const uint64_t Words = (FrameLen - 1) / Word;
    const uint64_t Cut =
        Bytes == KitFault::AnyByte
            ? Word * (1 + Draw % Words)
            : std::min((std::min<uint64_t>(Bytes, FrameLen - 1) + Word - 1) / Word, Words) * Word;
    // The inner call runs first and writes the head; what it returns is the share of the cut that
    // falls to the data.
    TxPrefix(*HandlerP, Frame.Oda, TxPrefix(*HandlerP, Frame.Head, Cut));
    HandlerP->FailWhenSent(TriRc::TransportFailure);
    return true;
}
