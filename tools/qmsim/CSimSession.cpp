// The simulator's sessions: receiving any request, answering what the service does not know as
// unsupported, the summary line of each connection, and the account check of new logins.
#include "qmsim/CSimSession.h"

#include "Qmf/CQmfTrashOda.h"
#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriHandler.h"
#include "qmsim/CSimService.h"
#include "qmsim/CSimulator.h"

#include <cctype>
#include <cstdio>

namespace {

// Receives a request or event the service does not know: the first bytes of its body land in a
// small area, the rest (and any out-of-line data) is dropped.
class CSimSinkPdu : public CTriPdu
{
public:
    static constexpr uint32_t AreaSize = 16;

    // The type handed to the base is the id shifted down by 14 bits, so 0x4001 gives type 1;
    // NewPdu below reads it from the same bits.
    explicit CSimSinkPdu(uint32_t PduID) : CTriPdu(PduID, uint8_t(PduID >> 14), false)
    {
        // The size and the truncation belong together: the area is fixed, so a longer body may
        // only be taken for its first 16 bytes.
        EncSize(AreaSize);
        PduTrunc(true);
    }
    // The layout of an unknown body cannot be converted, so both directions leave the bytes alone
    // and report success.
    bool Encode(void*, uint32_t) override { return true; }
    bool Decode(void*, uint32_t) override { return true; }
    // The body starts behind TriEnvReserve bytes, which is why m_Area is larger than AreaSize by
    // that much.
    uint8_t* EncDataP() override { return m_Area + TriEnvReserve; }

private:
    uint8_t m_Area[TriEnvReserve + AreaSize] = {};
};

// A user id as it may be shown: printable characters as they are, others as \xNN.
std::string Shown(const char* TextP)
{
    // A null text gives an empty string. Backslash and quote are escaped too, since the callers
    // set the result between single quotes: a'b becomes a\x27b and does not end the quotation
    // early.
    std::string Out;
    for (const char* P = TextP ? TextP : ""; *P; ++P) {
        // isprint is undefined for a negative char, so the byte is made unsigned first.
        const auto C = static_cast<unsigned char>(*P);
        if (std::isprint(C) && C != '\\' && C != '\'') {
            Out += char(C);
        } else {
            char Buf[8];
            std::snprintf(Buf, sizeof Buf, "\\x%02X", C);
            Out += Buf;
        }
    }
    return Out;
}

std::string PlaceText(const SimPlace& Place)
{
    return std::string(Place.ServiceP->NameP()) + (Place.Tls ? " TLS " : " TCP ") +
           std::to_string(Place.Port);
}

std::string Count(uint64_t N, const char* OneP, const char* ManyP)
{
    return std::to_string(N) + " " + (N == 1 ? OneP : ManyP);
}

} // namespace

// The state is looked up once and kept as a plain pointer, so it must outlive the session. A null
// peer becomes an empty text.
CSimSession::CSimSession(CSimulator& Sim, const SimPlace& Place, const char* AcctIDP,
                         const char* AcctPWP, const char* PeerP, uint32_t SessionID,
                         const TriConfig* ConfigP)
    : CTriServer(AcctIDP, AcctPWP, PeerP, SessionID, ConfigP, Sim.PoolP(), Sim.LogP(), Sim.LogP()),
      m_Sim(Sim), m_Place(Place), m_StateP(Sim.StateOf(*Place.ServiceP)), m_Peer(PeerP ? PeerP : "")
{
}

TQmfRef<CTriPdu> CSimSession::NewPdu(uint32_t PduID, uint32_t PduLen, uint32_t OdaLen)
{
    // The state, when there is one, takes the place of the service here and in Notify_Req. A null
    // from either means that it has no PDU of its own for this id.
    TQmfRef<CTriPdu> PduP = m_StateP ? m_StateP->NewPdu(*this, PduID, PduLen, OdaLen)
                                     : m_Place.ServiceP->NewPdu(PoolP(), PduID, PduLen, OdaLen);
    if (PduP) return PduP;
    // The simulator starts no transactions, so a response has nothing to answer.
    const uint32_t Type = (PduID >> 14) & 3;
    // PduP is still null here, so the caller gets null for every other type.
    if (Type != CTriPdu::PduRequest && Type != CTriPdu::PduEvent) return PduP;
    PduP = new CSimSinkPdu(PduID);
    if (OdaLen != 0) PduP->Attach(TQmfRef<CTriOda>(new (PoolP()) CQmfTrashOda), true);
    return PduP;
}

// A request with a responder passes three stages: congestion, the service or its state, and the
// unsupported code. An Answer that returns true has taken the reply on itself, as nothing more is
// sent here.
void CSimSession::Notify_Req(TQmfRef<CTriPdu> PduP, CTriRspTx* RspP, bool LocalCongestion)
{
    if (!RspP) {
        ++m_Events;
        return;
    }
    ++m_Requests;
    const CSimService& Service = *m_Place.ServiceP;
    // Counted as a request, but the service never sees it.
    if (LocalCongestion) {
        RspP->Respond(Service.GeneralResponse(PoolP(), TriRc::RemoteCongestion));
        return;
    }
    if (m_StateP ? m_StateP->Answer(*this, *PduP, *RspP) : Service.Answer(*this, *PduP, *RspP))
        return;
    ++m_Unsupported;
    LogEvent('i', "request 0x%04x not supported: answered %08x", PduP->PduID(),
             Service.Unsupported());
    RspP->Respond(Service.GeneralResponse(PoolP(), Service.Unsupported()));
}

void CSimSession::Notify_Break()
{
    // Summarise prints nothing once m_Attached is false, so the line has to come first.
    Summarise("connection lost, session held for resumption");
    m_Attached = false;
}

void CSimSession::Notify_Reconnect()
{
    // The counts start again because each connection has its own line: 5 requests before a break
    // and 2 after it show as 5 and 2, not 7. The peer is read anew for the same reason.
    m_Attached = true;
    m_Peer = HostP();
    m_Requests = m_Unsupported = m_Events = 0;
}

void CSimSession::Notify_Disconnect(uint32_t Result)
{
    // When the connection broke earlier, Notify_Break has already printed its line. The simulator
    // is told of the end in both cases.
    if (m_Attached) Summarise("session ended: " + SimCodeText(Result));
    m_Attached = false;
    m_Sim.Ended(this);
}

void CSimSession::_Cut()
{
    if (CTriHandler* HandlerP = _HandlerP()) HandlerP->HandleFailure(TriRc::TransportFailure);
}

void CSimSession::Summarise(const std::string& Ending)
{
    if (!m_Attached) return;
    std::string Line = "qmsim: " + m_Peer + " '" + Shown(AcctIDP()) + "' " + PlaceText(m_Place) +
                       " session " + std::to_string(SessionID()) + ": " +
                       Count(m_Requests, "request", "requests");
    // Counts of zero are left out: 3 requests, 1 of them unsupported, and no events read "3
    // requests (1 unsupported)".
    if (m_Unsupported != 0) Line += " (" + std::to_string(m_Unsupported) + " unsupported)";
    if (m_Events != 0) Line += ", " + Count(m_Events, "event", "events");
    m_Sim.Print(Line + ", " + Ending);
}

TQmfRef<CTriServer> CSimProtocol::MakeServer(const char* AcctIdP, const char* AcctPwP,
                                             const char* PeerP, TriTransportType, uint32_t,
                                             const TriConfig* ConfigP, uint32_t* ResultP)
{
    // A refused login never gets a session, so its line is printed here and carries no session
    // number. The caller learns of the refusal from the empty reference and the code in *ResultP,
    // which a successful login leaves untouched.
    if (!m_Sim.CheckAccount(AcctIdP, AcctPwP)) {
        m_Sim.Refused();
        m_Sim.Print("qmsim: " + std::string(PeerP ? PeerP : "") + " '" + Shown(AcctIdP) + "' " +
                    PlaceText(m_Place) + ": login refused, " + SimCodeText(TriRc::BadAccount));
        *ResultP = TriRc::BadAccount;
        return TQmfRef<CTriServer>();
    }
    TQmfRef<CSimSession> SessionP(
        new CSimSession(m_Sim, m_Place, AcctIdP, AcctPwP, PeerP, m_Sim.NextSessionID(), ConfigP));
    // The counterpart of Ended, which Notify_Disconnect calls.
    m_Sim.Opened(SessionP.Get());
    return TQmfRef<CTriServer>(SessionP.Get());
}
