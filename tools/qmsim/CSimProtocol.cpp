// One interface on one port of the simulator: the account check of new logins, the service's
// answers (congestion and what it does not know answered in the general response) and the
// line of each connection.
#include "qmsim/CSimProtocol.h"

#include "Qmf/QmfResultCodes.h"
#include "qmsim/CSimService.h"
#include "qmsim/CSimulator.h"

#include <cctype>
#include <cstdio>

namespace {

// A user id as it may be shown: printable characters as they are, others as \xNN.
std::string Shown(const char* TextP)
{
    std::string Out;
    // A null id is shown as empty text.
    for (const char* P = TextP ? TextP : ""; *P; ++P) {
        const auto C = static_cast<unsigned char>(*P);
        // The backslash and the quote are escaped although printable, so an id cannot end its own
        // quotes or imitate an escape: a'b is shown as a\x27b.
        if (std::isprint(C) && C != '\\' && C != '\'') {
            Out += char(C);
        } else {
            // An escape is four characters and a null, which fits.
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

// Only 1 takes the singular: "0 requests", "1 request", "2 requests".
std::string Count(uint64_t N, const char* OneP, const char* ManyP)
{
    return std::to_string(N) + " " + (N == 1 ? OneP : ManyP);
}

} // namespace

CSimProtocol::CSimProtocol(CSimulator& Sim, const SimPlace& Place, const KitOptions& Options)
    : m_Sim(Sim), m_Place(Place), m_StateP(Sim.StateOf(*Place.ServiceP)),
      m_Kit(Place.ServiceP->Protocol(), Options)
{
    // The three callbacks hold this object's address, so it must stay in place for as long as
    // m_Kit may call them.
    m_Kit.CheckLogin([this](const KitLogin& Login) { return CheckLogin(Login); });
    m_Kit.OnRequest([this](CKitSession& Session, TQmfRef<CTriPdu> PduP, TQmfRef<CTriRspTx> RspP,
                           bool Congestion) { Serve(Session, *PduP, RspP.Get(), Congestion); });
    m_Kit.OnSession([this](CKitSession& Session, KitEvent Event, uint32_t Result) {
        SessionEvent(Session, Event, Result);
    });
}

uint32_t CSimProtocol::CheckLogin(const KitLogin& Login)
{
    // 0 lets the login through; any other code refuses it.
    if (m_Sim.CheckAccount(Login.AcctIdP, Login.AcctPwP)) return 0;
    m_Sim.Print("qmsim: " + std::string(Login.PeerP ? Login.PeerP : "") + " '" +
                Shown(Login.AcctIdP) + "' " + PlaceText(m_Place) + ": login refused, " +
                SimCodeText(TriRc::BadAccount));
    return TriRc::BadAccount;
}

void CSimProtocol::Serve(CKitSession& Session, CTriPdu& Request, CTriRspTx* RspP, bool Congestion)
{
    // Events are only counted.
    if (!RspP) return;
    // Under congestion the service is not asked at all; the client still gets an answer.
    if (Congestion) {
        Session.AnswerGeneral(*RspP, TriRc::RemoteCongestion);
        return;
    }
    // A service with state of its own answers through that state, others answer directly. False
    // means that nothing was answered, so the general answer below must follow.
    const bool Known = m_StateP ? m_StateP->Answer(Session, Request, *RspP)
                                : m_Place.ServiceP->Answer(Session, Request, *RspP);
    if (!Known) Session.AnswerUnsupported(Request, *RspP);
}

void CSimProtocol::SessionEvent(CKitSession& Session, KitEvent Event, uint32_t Result)
{
    // A break does not call Ended: the service's state for the session stays, so that Resumed can
    // pick it up on a reconnect.
    if (Event == KitEvent::Break)
        Summarise(Session, "connection lost, session held for resumption");
    if (Event == KitEvent::Reconnect && m_StateP) m_StateP->Resumed(Session);
    if (Event != KitEvent::Disconnect) return;
    // The summary is printed before the service's state is told that the session ended.
    Summarise(Session, "session ended: " + SimCodeText(Result));
    if (m_StateP) m_StateP->Ended(Session);
}

void CSimProtocol::Summarise(const CKitSession& Session, const std::string& Ending)
{
    // A session that is not connected by the kit's account gets no line.
    if (!Session.Connected()) return;
    const KitTally& Tally = Session.Tally();
    std::string Line = "qmsim: " + std::string(Session.HostP()) + " '" + Shown(Session.AcctIDP()) +
                       "' " + PlaceText(m_Place) + " session " +
                       std::to_string(Session.SessionID()) + ": " +
                       Count(Tally.Requests, "request", "requests");
    // Unsupported requests and events appear only when there were some: "3 requests (1
    // unsupported), 2 events, session ended: ...".
    if (Tally.Unsupported != 0) Line += " (" + std::to_string(Tally.Unsupported) + " unsupported)";
    if (Tally.Events != 0) Line += ", " + Count(Tally.Events, "event", "events");
    m_Sim.Print(Line + ", " + Ending);
}
