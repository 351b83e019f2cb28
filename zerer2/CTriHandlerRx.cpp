// The connection handler's input: reading in blocks, cutting frames, the login envelopes of
// both roles, and the delivery of complete PDUs.
#include "ZerER/CTriHandler.h"

#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriEndpoint.h"
#include "ZerER/CTriPortService.h"
#include "ZerER/CTriSock.h"
#include "ZerER/CTriTask.h"
#include "ZerER/TriFraming.h"

#include <algorithm>
#include <cstring>

namespace {

// The receive area of every connection of the task. Each read is consumed completely before the
// next, and the code that runs meanwhile (decoding, interface callbacks, transmission) uses the
// task's work area, never this one.
constexpr uint32_t RxAreaSize = 65536;
alignas(16) uint8_t g_RxArea[RxAreaSize];

// A kind other than the three named reads as EnvPAS, so the function is meant for PDU envelopes
// only.
const char* PduEnvName(uint8_t Kind)
{
    switch (Kind) {
    case TriEnvKind_P:
        return "EnvP";
    case TriEnvKind_PA:
        return "EnvPA";
    case TriEnvKind_PS:
        return "EnvPS";
    default:
        return "EnvPAS";
    }
}

} // namespace

// Returns 0 on every path: a broken connection is dealt with through HandleFailure, and a return
// of -1 would make the ACE reactor remove the handler by itself as well.
int CTriHandler::handle_input(ACE_HANDLE)
{
    m_TaskP->KickEntropy();
    if (m_Registered != TriRegister_Registered) return 0;
    // Until the handshake is done the input belongs to it, so no frame is read here.
    if (m_Handshaking) {
        StepHandshake();
        return 0;
    }
    // A blocked transmission can be waiting for input rather than for room to write. It goes
    // first, and since sending may fail and take the handler out of service, the registration is
    // checked again before reading.
    if (m_TxBlocked && m_TxWaitsRead) {
        RunTxQueue();
        if (m_Registered != TriRegister_Registered) return 0;
    }
    if (Alive()) ReadInput();
    return 0;
}

// Large parts of a body or of out-of-line data are read straight into the PDU; everything else
// goes through the receive area, where one read may take many small frames.
void CTriHandler::ReadInput()
{
    uint32_t Total = 0;
    for (;;) {
        // The place is asked for anew on each pass, because the bytes taken in the last pass have
        // moved the reader on.
        const CTriFrameReader::Place To = m_Reader.NextPlace();
        const bool Direct = To.Len >= DirectReadMin;
        const uint32_t Want = Direct ? To.Len : RxAreaSize;
        const int32_t Got = m_StreamP->Rx(Direct ? To.DataP : g_RxArea, Want);
        // Nothing more to read for now. The stream may need the socket to become writable before
        // it can read on, so that wish is noted and the write interest brought up to date before
        // waiting.
        if (Got == CTriSock::RxWouldBlock) {
            m_RxWantsWrite = m_StreamP->Wants() == TriIoWait::Write;
            UpdateWriteInterest();
            return;
        }
        // Zero is an orderly close by the peer and a negative value a failed read. They differ
        // only in the reason noted; both end as a transport failure.
        if (Got <= 0) {
            if (Got == 0)
                Blame("connection closed by the server");
            else
                Blame("receive failed: %s", StreamFailureText());
            HandleFailure(TriRc::TransportFailure);
            return;
        }
        if (m_EndpointP)
            m_EndpointP->StatsCounters().Add(m_EndpointP->StatsCounters().BytesIn, Got);
        // Both calls lead back into OnEnvelope, OnPduHead and OnPdu, which may end the connection.
        // The loop therefore stops on false and also when the handler is no longer alive.
        const bool Taken = Direct ? m_Reader.Filled(uint32_t(Got), *this)
                                  : m_Reader.Feed(g_RxArea, uint32_t(Got), *this);
        if (!Taken || !Alive()) return;
        Total += uint32_t(Got);
        const bool Pending = m_StreamP->RxPending();
        // A short read with nothing held in the stream means the socket is drained. For example,
        // 1200 bytes for a Want of 65536 end the loop here, which saves a read that would only
        // block; a full 65536 goes round again.
        if (!Pending && uint32_t(Got) < Want) return;
        // The budget keeps one busy connection from holding the task's thread. It is tested after
        // a read, so Total may pass it by up to one block.
        if (Total >= ReadBudget) {
            // A socket with more to read signals again; bytes held inside the stream do not,
            // so a short timer comes back for them.
            if (Pending && m_ResumeTimerID == -1)
                m_ResumeTimerID = m_TaskP->ScheduleTimer(this, &TimerResume, 0, 0);
            return;
        }
    }
}

void CTriHandler::OnImproper(uint8_t Kind)
{
    LogEvent('w', "improper envelope %02x", Kind);
    HandleFailure(TriRc::ImproperEnvelope);
}

// A false result means that the connection has failed or is no longer alive, and no further input
// may be handled.
bool CTriHandler::OnEnvelope(const CTriEnvDecoder& Env)
{
    switch (Env.Kind()) {
    case TriEnvKind_A:
        return OnEnvA(Env.EnvA());
    case TriEnvKind_R:
        return OnEnvR(Env.EnvR());
    case TriEnvKind_I0:
        return OnEnvI0(Env.EnvI0());
    default:
        return OnEnvI1(Env.EnvI1());
    }
}

// A wrong role is an improper envelope, a wrong moment an unexpected one.
bool CTriHandler::EnvelopeAllowed(bool RightRole, const char* WrongRoleP, bool RightState,
                                  const char* WrongStateP)
{
    // The role is tested before the state, so an envelope wrong in both is reported as improper.
    if (!RightRole) {
        LogEvent('w', "%s", WrongRoleP);
        HandleFailure(TriRc::ImproperEnvelope);
        return false;
    }
    if (!RightState) {
        LogEvent('w', "%s", WrongStateP);
        HandleFailure(TriRc::UnexpectedEnvelope);
        return false;
    }
    return true;
}

// The first MaxRefusals refusals are answered with EnvR and leave the state and the login timer
// alone, so the peer can try another login on the same connection. The next one ends the
// connection with its result code.
bool CTriHandler::Refuse(uint32_t Result)
{
    if (m_Refusals < MaxRefusals) {
        ++m_Refusals;
        TxEnvR(Result);
        return Alive();
    }
    HandleFailure(Result);
    return false;
}

bool CTriHandler::OnEnvA(const TriEnv_A& E)
{
    const bool LoginSent = m_ConnectState == ConnectState_LoginSent && !m_Handshaking;
    if (!EnvelopeAllowed(m_Type != Handler_Server, "<- EnvA (not a server)", LoginSent,
                         "<- EnvA (unexpected)"))
        return false;
    LogEvent('i', "<- EnvA");
    // The reference keeps the endpoint alive through the replay and the notification, whose
    // callbacks may make the handler let go of it.
    TQmfRef<CTriEndpoint> KeepP = m_EndpointP;
    // Resuming is asked once, before the session id and the state change below, so that the
    // checks, the replay and the notification all follow the same answer.
    const bool Resume = Resuming();
    if (Resume) {
        if (E.SessionId != KeepP->SessionID()) {
            LogEvent('w', "<- EnvA (session mismatch)");
            HandleFailure(TriRc::SessionMismatch);
            return false;
        }
        // The peer names the last serial number it received. If the PDUs after it can no longer be
        // sent again, going on would lose them silently, so the login fails before the endpoint is
        // changed.
        if (!KeepP->_CanReplay(E.LastRxSerN)) {
            LogEvent('w', "Insufficient retransmission log for recovery");
            HandleFailure(TriRc::TransactionLost);
            return false;
        }
    }
    KeepP->_PeerMaxPend(E.MaxPend);
    KeepP->SessionID(E.SessionId);
    // The state changes before the replay and the notification, since both may transmit and need a
    // logged-in connection.
    m_ConnectState = ConnectState_LoggedIn;
    CancelTimer();
    // The replay comes before the notification, so that PDUs sent from the callback follow the
    // older ones.
    if (Resume) {
        KeepP->_Replay(E.LastTxSerN, E.LastRxSerN);
        LogEvent('w', "Retransmission PDUs queued");
    }
    if (Resume)
        KeepP->_Notify_Reconnect();
    else
        KeepP->_Notify_Connect();
    return Alive();
}

// Every accepted EnvR ends the connection; this side does not try a second login on it.
bool CTriHandler::OnEnvR(const TriEnv_R& E)
{
    const bool LoginSent = m_ConnectState == ConnectState_LoginSent && !m_Handshaking;
    if (!EnvelopeAllowed(m_Type != Handler_Server, "<- EnvR (not a client)", LoginSent,
                         "<- EnvR (unexpected)"))
        return false;
    LogEvent('w', "<- EnvR (%08X)", E.Result);
    Blame("login refused by the server");
    // A refusal without a reason must not read as success.
    HandleFailure(E.Result != 0 ? E.Result : TriRc::HandshakeViolation);
    return false;
}

bool CTriHandler::OnEnvI0(const TriEnv_I0& E)
{
    if (!EnvelopeAllowed(m_Type == Handler_Server, "<- EnvI0 (not a server)",
                         m_ConnectState == ConnectState_AwaitLogin, "<- EnvI0 (unexpected)"))
        return false;
    // On success MakeServer has bound a new server to this handler, which is why m_EndpointP can
    // be used below without a test.
    const uint32_t Result =
        m_ServiceP->MakeServer(this, CTriPortService::TagKey(E.Tag), E.AccountId, E.Password,
                               m_StreamP->ConType(), E.Version);
    LogEvent('i', "<- EnvI0");
    if (Result != 0) {
        LogEvent('w', "Protocol %02x.%02x connection refused", E.Tag[0], E.Tag[1]);
        return Refuse(Result);
    }
    LogEvent('i', "Protocol %02x.%02x connection accepted", E.Tag[0], E.Tag[1]);
    m_EndpointP->_PeerMaxPend(E.MaxPend);
    // EnvA is sent before the state becomes logged in, so the acceptance goes out ahead of the
    // session's PDUs.
    TxEnvA();
    m_ConnectState = ConnectState_LoggedIn;
    CancelTimer();
    return Alive();
}

bool CTriHandler::OnEnvI1(const TriEnv_I1& E)
{
    if (!EnvelopeAllowed(m_Type == Handler_Server, "<- EnvI1 (not a server)",
                         m_ConnectState == ConnectState_AwaitLogin, "<- EnvI1 (unexpected)"))
        return false;
    // BindServer checks E.LastRxSerN against what the session can replay, so the replay below
    // needs no test of its own.
    const uint32_t Result =
        m_ServiceP->BindServer(CTriPortService::TagKey(E.Tag), E.SessionId, this, E.AccountId,
                               E.Password, m_StreamP->ConType(), E.LastRxSerN);
    LogEvent('i', "<- EnvI1");
    if (Result != 0) return Refuse(Result);
    TQmfRef<CTriEndpoint> KeepP = m_EndpointP;
    KeepP->_PeerMaxPend(E.MaxPend);
    TxEnvA();
    m_ConnectState = ConnectState_LoggedIn;
    CancelTimer();
    // The replay must follow EnvA: the other side treats a PDU that arrives before its login is
    // complete as an improper envelope.
    KeepP->_Replay(E.LastTxSerN, E.LastRxSerN);
    KeepP->_Notify_Reconnect();
    return Alive();
}

// Supplies the PDU that the announced body and out-of-line data are read into. A null result means
// that HandleFailure has already been called.
TQmfRef<CTriPdu> CTriHandler::OnPduHead(const TriRxPduHead& Head)
{
    TQmfRef<CTriPdu> PduP;
    if (m_ConnectState != ConnectState_LoggedIn || !m_EndpointP) {
        LogEvent('w', "attempted %s envelope without login", PduEnvName(Head.Kind));
        HandleFailure(TriRc::ImproperEnvelope);
        return PduP;
    }
    const char* ProtoP = m_EndpointP->ConfigP()->NameP;
    // The announced length is tested before NewPdu, so a head cannot cause an allocation above
    // MaxOdaLen.
    if (Head.OdaLen > MaxOdaLen) {
        LogEvent('w', "%s, PduId 0x%x announces %u bytes of ODA", ProtoP, Head.PduID, Head.OdaLen);
        HandleFailure(TriRc::BadPduLength);
        return PduP;
    }
    PduP = m_EndpointP->NewPdu(Head.PduID, Head.BodyLen, Head.OdaLen);
    if (!PduP) {
        LogEvent('w', "%s, PduId 0x%x could not allocate PDU (pdu=%u bytes oda=%u bytes)", ProtoP,
                 Head.PduID, Head.BodyLen, Head.OdaLen);
        HandleFailure(TriRc::BadPduId);
        return PduP;
    }
    // The PDU was made without room for out-of-line data although the head announces some. An
    // empty reference is returned, not PduP, so that nothing is read into it.
    if (Head.OdaLen != 0 && !PduP->OdaP()) {
        LogEvent('w', "%s, PduId 0x%x did not expect ODA", ProtoP, Head.PduID);
        HandleFailure(TriRc::UnexpectedOda);
        return TQmfRef<CTriPdu>();
    }
    return PduP;
}

// A result other than 0 from the endpoint ends the connection with that code. Even after success
// the callbacks may have closed the handler, hence Alive at the end.
bool CTriHandler::OnPdu(TQmfRef<CTriPdu> PduP)
{
    TQmfRef<CTriEndpoint> KeepP = m_EndpointP;
    if (!KeepP) return false;
    const uint32_t Result = KeepP->_ProcPdu(PduP);
    if (Result != 0) {
        HandleFailure(Result);
        return false;
    }
    return Alive();
}
