// The endpoint: construction, key names, routing, replay, logging and deferred deletion.
#include "ZerER/CTriEndpoint.h"

#include "Qmf/CQmfTrashPdu.h"
#include "Qmf/QmfAssert.h"
#include "Qmf/QmfResultCodes.h"
#include "Qmf/QmfString.h"
#include "ZerER/CTriHandler.h"
#include "ZerER/CTriMcHandler.h"
#include "ZerER/CTriReqWheel.h"
#include "ZerER/CTriRspRx.h"
#include "ZerER/CTriRspWheel.h"
#include "ZerER/CTriTask.h"
#include "ZerER/TriStart.h"
#include "zerer2/CTriEndpointCmds.h"

#include <strings.h>

#include <cstdarg>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Buffer size of the command pool: the largest of the listed command types, but at least 68. If
// the largest were 56 bytes the result would be 68, if it were 80 it would be 80, so a listed type
// that grows takes the pool with it.
uint32_t CmdBufSize()
{
    return std::max<uint32_t>({68, uint32_t(sizeof(CCmd_Connect)),
                               uint32_t(sizeof(CCmd_Disconnect)), uint32_t(sizeof(CCmd_Post)),
                               uint32_t(sizeof(CCmd_Bind)), uint32_t(sizeof(CCmd_Forget))});
}

// Formats with truncation at Size - 1 characters; key names are cut on purpose, which a direct
// snprintf into the fixed field would be warned about.
void FormatTo(char* DstP, size_t Size, const char* FmtP, ...) __attribute__((format(printf, 3, 4)));
void FormatTo(char* DstP, size_t Size, const char* FmtP, ...)
{
    va_list Args;
    va_start(Args, FmtP);
    std::vsnprintf(DstP, Size, FmtP, Args);
    va_end(Args);
}

} // namespace

CTriEndpoint::CTriEndpoint(const TriConfig* ConfigP, TQmfRef<CQmfPool> PoolP,
                           TQmfRef<CQmfLogSink> TopicLoggerP, TQmfRef<CQmfLogSink> MainLoggerP)
    : m_TopicLoggerP(TopicLoggerP), m_MainLoggerP(MainLoggerP), m_PoolP(PoolP), m_ConfigP(ConfigP)
{
    QMF_ASSERT(m_ConfigP != NULL);
    QMF_ASSERT(m_ConfigP->NameP != NULL);
    m_CmdPoolP = QmfCreateBufferPool(CmdBufSize(), CmdPoolBuffers, false, "TriEndpoint");
    // Without reconnects there is no session to resume, so the wheels are told not to keep a log
    // for replay.
    const bool KeepLog = m_ConfigP->ReconnectAttempts != 0;
    // A configured 0 becomes 1, so neither wheel is built with a limit of zero.
    const uint32_t MaxPend = m_ConfigP->MaxPending ? m_ConfigP->MaxPending : 1;
    m_RspWheelP = new CTriRspWheel(this, MaxPend, KeepLog);
    m_ReqWheelP = new CTriReqWheel(this, MaxPend, KeepLog);
    BuildKeyName();
}

CTriEndpoint::~CTriEndpoint()
{
    // A bound handler holds the endpoint, so none is left here.
    m_HandlerP = nullptr;
    CloseMcHandler();
    m_HoldQ.Clear();
    ForgetRepeats();
    delete m_RspWheelP;
    delete m_ReqWheelP;
    // Unlike memset, this wipe may not be optimised away just before the object's storage goes.
    explicit_bzero(m_AcctPW, sizeof m_AcctPW);
}

void CTriEndpoint::Release() const
{
    // fetch_sub returns the count before the decrement, so 1 marks the last reference. The
    // acquire-release order makes the other threads' earlier writes visible before deletion.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    TriDeleteReleased(const_cast<CTriEndpoint*>(this));
}

uint32_t CTriEndpoint::Post(CQmfCommand* CmdP)
{
    return Tri_Qi(CmdP);
}

void CTriEndpoint::SetAccount(const char* AcctIDP, const char* AcctPWP)
{
    QmfStrNCpy(m_AcctID, AcctIDP, sizeof m_AcctID);
    // Wiped before the copy so that the tail of a longer old password cannot stay behind a shorter
    // new one.
    explicit_bzero(m_AcctPW, sizeof m_AcctPW);
    QmfStrNCpy(m_AcctPW, AcctPWP, sizeof m_AcctPW);
    BuildKeyName();
}

void CTriEndpoint::SetHost(const char* HostP)
{
    QmfStrNCpy(m_Host, HostP, sizeof m_Host);
    BuildKeyName();
}

// Rebuilds the prefix of the log lines, so it must run after each change of host or account. With
// the name Feed, host alpha and account ann it gives "(Feed alpha) 'ann' ", and with neither host
// nor account "(Feed) ". The closing space parts it from the message.
void CTriEndpoint::BuildKeyName()
{
    const char* P = m_ConfigP->NameP;
    if (m_Host[0] != '\0' && m_AcctID[0] != '\0')
        FormatTo(m_KeyName, sizeof m_KeyName, "(%s %s) '%s' ", P, m_Host, m_AcctID);
    else if (m_Host[0] == '\0' && m_AcctID[0] == '\0')
        FormatTo(m_KeyName, sizeof m_KeyName, "(%s) ", P);
    else
        FormatTo(m_KeyName, sizeof m_KeyName, "(%s) '%s' ", P, m_AcctID);
}

void CTriEndpoint::LogEventV(char Level, const char* FmtP, va_list Args)
{
    WriteLine(m_TopicLoggerP, m_MainLoggerP, m_KeyName, Level, FmtP, Args);
}

void CTriEndpoint::_PeerMaxPend(uint32_t Max)
{
    m_ReqWheelP->MaxPend(Max);
}

uint32_t CTriEndpoint::_LastRxReqSerN() const
{
    // The response wheel is asked about requests because it is the one that numbers outgoing PDUs,
    // in SendTransaction.
    return m_RspWheelP->LastRxReqSerN();
}

uint32_t CTriEndpoint::_LastRxRspSerN() const
{
    return m_ReqWheelP->LastRxRspSerN();
}

uint32_t CTriEndpoint::_ProcPdu(TQmfRef<CTriPdu> PduP)
{
    CTriTask* TaskP = Tri_TaskP();
    // Decoding uses the task's one work buffer, so this belongs on the task's thread.
    if (!PduP->Decode(TaskP->WorkP(), TaskP->WorkSize())) return TriRc::BadPdu;
    if (PduP->PduType() == CTriPdu::PduResponse) {
        // A response that decodes to a trash PDU is dropped as handled and never reaches the
        // wheel.
        if (dynamic_cast<CQmfTrashPdu*>(PduP.Get())) return 0;
        return m_RspWheelP->ProcRsp(PduP);
    }
    // Whatever is not a response, events included, goes to the request wheel.
    return m_ReqWheelP->ProcReq(PduP);
}

void CTriEndpoint::_Tx(TQmfRef<CTriPdu> PduP)
{
    // Before login the PDU is held instead of sent; CTriClient::LoggedIn flushes the queue once
    // the connection is accepted.
    if (m_HandlerP && m_HandlerP->ConnectState() == CTriHandler::ConnectState_LoggedIn)
        m_HandlerP->Tx(PduP);
    else
        m_HoldQ += PduP;
}

void CTriEndpoint::_Respond(TQmfRef<CTriPdu> PduP, uint32_t SerN)
{
    if (PduP) m_ReqWheelP->ProcRsp(PduP, SerN);
}

void CTriEndpoint::_Forget(uint32_t SerN)
{
    m_ReqWheelP->Forget(SerN);
}

// Checks a login: the account is compared without regard to case, the password exactly, and a null
// counts as empty. Both mismatches give the same code. The transport test relies on the order of
// the enum values, since any type at or above m_RequiredType passes.
uint32_t CTriEndpoint::_Validate(const char* IdP, const char* PwP, TriTransportType Type) const
{
    if (strcasecmp(IdP ? IdP : "", m_AcctID) != 0) return TriRc::BadAccount;
    if (std::strcmp(PwP ? PwP : "", m_AcctPW) != 0) return TriRc::BadAccount;
    if (Type < m_RequiredType) return TriRc::TransportMismatch;
    return 0;
}

bool CTriEndpoint::_CanReplay(uint32_t RspSerN) const
{
    // Equal numbers mean there is nothing to resend from the response wheel; otherwise that wheel
    // must still reach back to RspSerN.
    return RspSerN == m_RspWheelP->LastRxReqSerN() || m_RspWheelP->Reaches(RspSerN);
}

// Sends again what the peer may have missed, or returns false with nothing changed if that is no
// longer possible. With RspSerN 12 and the wheel also at 12, only the request wheel contributes;
// with 9, the response wheel's PDUs are collected first and the request wheel's follow.
bool CTriEndpoint::_Replay(uint32_t, uint32_t RspSerN)
{
    if (!_CanReplay(RspSerN)) return false;
    std::vector<TQmfRef<CTriPdu>> Again;
    const auto Collect = [&Again](const TQmfRef<CTriPdu>& PduP) { Again.push_back(PduP); };
    if (RspSerN != m_RspWheelP->LastRxReqSerN()) m_RspWheelP->Replay(Collect, RspSerN);
    m_ReqWheelP->ReplayAll(Collect);
    // A PDU both held and collected would otherwise go out twice. This must come before the loop
    // below, because _Tx may put the same PDUs back into the hold queue.
    m_HoldQ.RemoveIf([&Again](CTriPdu* PduP) {
        return std::find(Again.begin(), Again.end(), PduP) != Again.end();
    });
    for (TQmfRef<CTriPdu>& PduP : Again)
        _Tx(PduP);
    return true;
}

// Sends a request, which needs a receiver, or an event, which has none. Only requests can be
// refused for congestion; events go on to the wheel regardless.
void CTriEndpoint::SendTransaction(TQmfRef<CTriPdu> PduP, CTriRspRx* RspP)
{
    if (RspP) {
        QMF_ASSERT(PduP->PduType() == CTriPdu::PduRequest);
        // Tested before Assign, so a refused request takes no serial number and its receiver is
        // told NoSerN at once.
        if (m_RspWheelP->Full() || (m_HandlerP && m_HandlerP->TxFull())) {
            PduP->LogOb(this);
            m_Stats.Add(m_Stats.RefusedCongestion);
            RspP->ProcResult(CTriPdu::NoSerN, TriRc::LocalCongestion);
            return;
        }
        m_Stats.Add(m_Stats.RequestsSent);
    } else {
        QMF_ASSERT(PduP->PduType() == CTriPdu::PduEvent);
    }
    // The wheel has to know the transaction before it is sent, so that the response can be matched
    // to it.
    m_RspWheelP->Assign(PduP, RspP);
    PduP->LogOb(this);
    _Tx(PduP);
}

void CTriEndpoint::ResetSession(uint32_t Result)
{
    m_ReqWheelP->Reset();
    m_RspWheelP->Reset(Result);
    // What was held belongs to the session being reset and must not go out at the next login.
    m_HoldQ.Clear();
}

void CTriEndpoint::_SetFailReason(const char* FmtP, ...)
{
    va_list Args;
    va_start(Args, FmtP);
    std::vsnprintf(m_FailReason, sizeof m_FailReason, FmtP, Args);
    va_end(Args);
}

void CTriEndpoint::_DropHandler(CTriHandler* HandlerP)
{
    // A handler that reports late, after a reconnect has bound a new one, must not clear the new
    // one's pointer.
    if (m_HandlerP == HandlerP) m_HandlerP = nullptr;
}

void CTriEndpoint::_SetMcHandler(CTriMcHandler* McP)
{
    CloseMcHandler();
    m_McHandlerP = McP;
    // A new receiver knows no groups yet, so each remembered one is joined again.
    for (const std::string& Group : m_McGroups)
        McP->Subscribe(Group.c_str());
}

void CTriEndpoint::CloseMcHandler()
{
    CTriMcHandler* McP = m_McHandlerP;
    // Cleared before Close, so a call that comes back here meanwhile finds no receiver and does
    // not close it twice.
    m_McHandlerP = nullptr;
    if (McP) McP->Close();
}

// Groups are remembered, so that the receiver of every later login joins them again.
void CTriEndpoint::_SubscribeMC(const char* AddressP)
{
    if (!AddressP || AddressP[0] == '\0') return;
    if (std::find(m_McGroups.begin(), m_McGroups.end(), AddressP) == m_McGroups.end()) {
        // At the limit a new address is dropped entirely, not even joined for the current
        // connection, while one already remembered still reaches the Subscribe below.
        if (m_McGroups.size() >= MaxMcGroups) return;
        m_McGroups.emplace_back(AddressP);
    }
    if (m_McHandlerP) m_McHandlerP->Subscribe(AddressP);
}

uint32_t CTriEndpoint::SubscribeMC(const char* AddressP)
{
    // The result is that of posting the command, so 0 does not yet mean the group has been joined.
    return Post(NewCmd<CCmd_Bind>(this, AddressP));
}
