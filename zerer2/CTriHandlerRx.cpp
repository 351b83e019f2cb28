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

uint32_t CTriHandler::ReadStateOfKind(uint8_t Kind) const
{
    switch (Kind) {
    case TriEnvKind_R:
        return Read_EnvR;
    case TriEnvKind_P:
        return Read_EnvP;
    case TriEnvKind_PA:
        return Read_EnvPA;
    case TriEnvKind_PS:
        return Read_EnvPS;
    case TriEnvKind_PAS:
        return Read_EnvPAS;
    case TriEnvKind_I0:
        return Read_EnvI0;
    case TriEnvKind_I1:
        return Read_EnvI1;
    case TriEnvKind_A:
        return Read_EnvA;
    default:
        return Read_Kind;
    }
}

void CTriHandler::ResetFrame()
{
    m_Env.Reset();
    m_ReadState = Read_Kind;
    m_BodyExpected = m_BodyReceived = m_BodyInto = 0;
    m_OdaExpected = m_OdaReceived = m_OdaInto = 0;
}

int CTriHandler::handle_input(ACE_HANDLE)
{
    m_TaskP->KickEntropy();
    if (m_Registered != TriRegister_Registered) return 0;
    if (m_Handshaking) {
        StepHandshake();
        return 0;
    }
    if (m_TxBlocked && m_TxWaitsRead) {
        RunTxQueue();
        if (m_Registered != TriRegister_Registered) return 0;
    }
    if (Alive()) ReadInput();
    return 0;
}

void CTriHandler::ReadInput()
{
    uint32_t Total = 0;
    for (;;) {
        const int32_t Got = m_StreamP->Rx(g_RxArea, RxAreaSize);
        if (Got == CTriSock::RxWouldBlock) {
            m_RxWantsWrite = m_StreamP->Wants() == TriIoWait::Write;
            UpdateWriteInterest();
            return;
        }
        if (Got <= 0) {
            HandleFailure(TriRc::TransportFailure);
            return;
        }
        if (!Consume(g_RxArea, uint32_t(Got))) return;
        Total += uint32_t(Got);
        const bool Pending = m_StreamP->RxPending();
        if (!Pending && uint32_t(Got) < RxAreaSize) return;
        if (Total >= ReadBudget) {
            // A socket with more to read signals again; bytes held inside the stream do not,
            // so a short timer comes back for them.
            if (Pending && m_ResumeTimerID == -1)
                m_ResumeTimerID = m_TaskP->ScheduleTimer(this, &TimerResume, 0, 0);
            return;
        }
    }
}

bool CTriHandler::Consume(const uint8_t* DataP, uint32_t Len)
{
    while (Len > 0) {
        if (!Alive()) return false;
        if (m_ReadState == Read_Body || m_ReadState == Read_Oda) {
            const bool Body = m_ReadState == Read_Body;
            uint32_t& Received = Body ? m_BodyReceived : m_OdaReceived;
            const uint32_t Expected = Body ? m_BodyExpected : m_OdaExpected;
            const uint32_t Into = Body ? m_BodyInto : m_OdaInto;
            const uint32_t Take = std::min(Expected - Received, Len);
            if (Received < Into) {
                uint8_t* DstP = Body ? m_PduP->EncDataP() : m_PduP->OdaP()->DataP();
                std::memcpy(DstP + Received, DataP, std::min(Take, Into - Received));
            }
            Received += Take;
            DataP += Take;
            Len -= Take;
            if (Received < Expected) continue;
            if (Body && m_OdaExpected != 0) {
                m_ReadState = Read_Oda;
                continue;
            }
            if (!Deliver()) return false;
            continue;
        }
        uint32_t Used = 0;
        const CTriEnvDecoder::Result Result = m_Env.Feed(DataP, Len, &Used);
        DataP += Used;
        Len -= Used;
        if (Result == CTriEnvDecoder::Improper) {
            LogEvent('w', "improper envelope %02x", m_Env.Kind());
            HandleFailure(TriRc::ImproperEnvelope);
            return false;
        }
        if (Result == CTriEnvDecoder::NeedMore) {
            m_ReadState = ReadStateOfKind(m_Env.Kind());
            continue;
        }
        if (!OnEnvelope()) return false;
    }
    return Alive();
}

bool CTriHandler::OnEnvelope()
{
    if (m_Env.IsPdu()) return OnPduEnvelope();
    switch (m_Env.Kind()) {
    case TriEnvKind_A:
        return OnEnvA();
    case TriEnvKind_R:
        return OnEnvR();
    case TriEnvKind_I0:
        return OnEnvI0();
    default:
        return OnEnvI1();
    }
}

bool CTriHandler::OnEnvA()
{
    const TriEnv_A E = m_Env.EnvA();
    ResetFrame();
    if (m_Type == Handler_Server) {
        LogEvent('w', "<- EnvA (not a server)");
        HandleFailure(TriRc::ImproperEnvelope);
        return false;
    }
    if (m_ConnectState != ConnectState_LoginSent || m_Handshaking) {
        LogEvent('w', "<- EnvA (unexpected)");
        HandleFailure(TriRc::UnexpectedEnvelope);
        return false;
    }
    LogEvent('i', "<- EnvA");
    TQmfRef<CTriEndpoint> KeepP = m_EndpointP;
    const bool Resume = m_Type == Handler_ClientResume;
    if (Resume) {
        if (E.SessionId != KeepP->SessionID()) {
            LogEvent('w', "<- EnvA (session mismatch)");
            HandleFailure(TriRc::SessionMismatch);
            return false;
        }
        if (!KeepP->_CanReplay(E.LastRxSerN)) {
            LogEvent('w', "Insufficient retransmission log for recovery");
            HandleFailure(TriRc::TransactionLost);
            return false;
        }
    }
    KeepP->_PeerMaxPend(E.MaxPend);
    KeepP->SessionID(E.SessionId);
    m_ConnectState = ConnectState_LoggedIn;
    CancelTimer();
    if (Resume) {
        KeepP->_Replay(E.LastTxSerN, E.LastRxSerN);
        LogEvent('w', "Retransmission PDUs queued");
    }
    if (m_Reconnect)
        KeepP->_Notify_Reconnect();
    else
        KeepP->_Notify_Connect();
    return Alive();
}

bool CTriHandler::OnEnvR()
{
    const TriEnv_R E = m_Env.EnvR();
    ResetFrame();
    if (m_Type == Handler_Server) {
        LogEvent('w', "<- EnvR (not a client)");
        HandleFailure(TriRc::ImproperEnvelope);
        return false;
    }
    if (m_ConnectState != ConnectState_LoginSent || m_Handshaking) {
        LogEvent('w', "<- EnvR (unexpected)");
        HandleFailure(TriRc::UnexpectedEnvelope);
        return false;
    }
    LogEvent('w', "<- EnvR (%08X)", E.Result);
    // A refusal without a reason must not read as success.
    HandleFailure(E.Result != 0 ? E.Result : TriRc::HandshakeViolation);
    return false;
}

bool CTriHandler::OnEnvI0()
{
    const TriEnv_I0 E = m_Env.EnvI0();
    ResetFrame();
    if (m_Type != Handler_Server) {
        LogEvent('w', "<- EnvI0 (not a server)");
        HandleFailure(TriRc::ImproperEnvelope);
        return false;
    }
    if (m_ConnectState != ConnectState_AwaitLogin) {
        LogEvent('w', "<- EnvI0 (unexpected)");
        HandleFailure(TriRc::UnexpectedEnvelope);
        return false;
    }
    const uint32_t Result =
        m_ServiceP->MakeServer(this, CTriPortService::TagKey(E.Tag), E.AccountId, E.Password,
                               m_StreamP->ConType(), E.Version);
    LogEvent('i', "<- EnvI0");
    if (Result != 0) {
        LogEvent('w', "Protocol %02x.%02x connection refused", E.Tag[0], E.Tag[1]);
        if (m_Refusals < MaxRefusals) {
            ++m_Refusals;
            TxEnvR(Result);
            return Alive();
        }
        HandleFailure(Result);
        return false;
    }
    LogEvent('i', "Protocol %02x.%02x connection accepted", E.Tag[0], E.Tag[1]);
    m_EndpointP->_PeerMaxPend(E.MaxPend);
    TxEnvA();
    m_ConnectState = ConnectState_LoggedIn;
    CancelTimer();
    return Alive();
}

bool CTriHandler::OnEnvI1()
{
    const TriEnv_I1 E = m_Env.EnvI1();
    ResetFrame();
    if (m_Type != Handler_Server) {
        LogEvent('w', "<- EnvI1 (not a server)");
        HandleFailure(TriRc::ImproperEnvelope);
        return false;
    }
    if (m_ConnectState != ConnectState_AwaitLogin) {
        LogEvent('w', "<- EnvI1 (unexpected)");
        HandleFailure(TriRc::UnexpectedEnvelope);
        return false;
    }
    const uint32_t Result =
        m_ServiceP->BindServer(CTriPortService::TagKey(E.Tag), E.SessionId, this, E.AccountId,
                               E.Password, m_StreamP->ConType(), E.LastRxSerN);
    LogEvent('i', "<- EnvI1");
    if (Result != 0) {
        if (m_Refusals < MaxRefusals) {
            ++m_Refusals;
            TxEnvR(Result);
            return Alive();
        }
        HandleFailure(Result);
        return false;
    }
    TQmfRef<CTriEndpoint> KeepP = m_EndpointP;
    KeepP->_PeerMaxPend(E.MaxPend);
    TxEnvA();
    m_ConnectState = ConnectState_LoggedIn;
    CancelTimer();
    KeepP->_Replay(E.LastTxSerN, E.LastRxSerN);
    KeepP->_Notify_Reconnect();
    return Alive();
}

bool CTriHandler::OnPduEnvelope()
{
    const TriRxPduHead Head = m_Env.PduHead();
    if (m_ConnectState != ConnectState_LoggedIn || !m_EndpointP) {
        LogEvent('w', "attempted %s envelope without login", PduEnvName(Head.Kind));
        HandleFailure(TriRc::ImproperEnvelope);
        return false;
    }
    const char* ProtoP = m_EndpointP->ConfigP()->NameP;
    if (Head.OdaLen > MaxOdaLen) {
        LogEvent('w', "%s, PduId 0x%x announces %u bytes of ODA", ProtoP, Head.PduID, Head.OdaLen);
        HandleFailure(TriRc::BadPduLength);
        return false;
    }
    TQmfRef<CTriPdu> PduP = m_EndpointP->NewPdu(Head.PduID, Head.BodyLen, Head.OdaLen);
    if (!PduP) {
        LogEvent('w', "%s, PduId 0x%x could not allocate PDU (pdu=%u bytes oda=%u bytes)", ProtoP,
                 Head.PduID, Head.BodyLen, Head.OdaLen);
        HandleFailure(TriRc::BadPduId);
        return false;
    }
    if (Head.OdaLen != 0 && !PduP->OdaP()) {
        LogEvent('w', "%s, PduId 0x%x did not expect ODA", ProtoP, Head.PduID);
        HandleFailure(TriRc::UnexpectedOda);
        return false;
    }
    Head.ApplyTo(*PduP);
    m_PduP = PduP;
    m_Env.Reset();
    // A truncatable PDU takes at most its encoded size; any other at most its padded size, so
    // that no announced length can write past a PDU's buffer.
    const uint32_t Capacity =
        PduP->PduTrunc() ? PduP->EncSize() : uint32_t(TriPad4(PduP->EncSize()));
    const TriRxSplit Body = TriSplitRx(Head.BodyLen, Capacity);
    m_BodyExpected = uint32_t(Body.Total);
    m_BodyInto = Body.Into;
    m_BodyReceived = 0;
    m_OdaExpected = m_OdaInto = m_OdaReceived = 0;
    if (Head.OdaLen != 0) {
        const TriRxSplit Oda = TriSplitRx(Head.OdaLen, PduP->OdaP()->Size());
        m_OdaExpected = uint32_t(Oda.Total);
        m_OdaInto = Oda.Into;
    }
    m_ReadState = Read_Body;
    if (m_BodyExpected == 0) {
        if (m_OdaExpected != 0) {
            m_ReadState = Read_Oda;
            return true;
        }
        return Deliver();
    }
    return true;
}

bool CTriHandler::Deliver()
{
    TQmfRef<CTriPdu> PduP = m_PduP;
    m_PduP = static_cast<CTriPdu*>(nullptr);
    ResetFrame();
    TQmfRef<CTriEndpoint> KeepP = m_EndpointP;
    if (!KeepP) return false;
    const uint32_t Result = KeepP->_ProcPdu(PduP);
    if (Result != 0) {
        HandleFailure(Result);
        return false;
    }
    return Alive();
}
