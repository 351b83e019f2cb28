// The simulated provisioning interface: its database in the data directory, the routing of each
// request to its operation's action, the sessions' cursors and the answers.
#include "qmsim/services/dpi/CSimDpiService.h"

#include "Interface/CIfSinkPdu.h"
#include "Interface/DpiPdu.h"
#include "Interface/TDpiCltn.h"
#include "Qmf/CQmfSegOda.h"
#include "Qmf/CQmfTrashPdu.h"
#include "Qmf/QmfResultCodes.h"
#include "Qmf/QmfXdr.h"
#include "ZerER/TriStart.h"
#include "qmsim/CSimulator.h"
#include "qmsim/SimFiles.h"
#include "qmsim/services/dpi/SimDpiSeed.h"
#include "serverkit/CKitSession.h"

#include <cstring>
#include <new>
#include <stdexcept>

namespace {

// Runs in the initialiser of m_Store, because SQLite creates a missing database file but not a
// missing directory.
std::string Made(const std::string& DataDir)
{
    SimMakeDirectory(DataDir + "/" + CSimDpiService::DirNameP);
    return CSimDpiService::PathIn(DataDir);
}

} // namespace

std::string CSimDpiService::PathIn(const std::string& DataDir)
{
    return DataDir + "/" + DirNameP + "/" + FileNameP;
}

CSimDpiService::CSimDpiService(const SimServiceContext& Context)
    : m_Sim(Context.Sim), m_PoolP(Context.Sim.PoolP()), m_Store(Made(Context.DataDir))
{
    // An existing population is kept across restarts; the seed goes into an empty store alone.
    if (!m_Store.Empty()) return;
    SimDpiSeed(m_Store);
    m_Sim.Print("qmsim: made the provisioning database " + PathIn(Context.DataDir) +
                " with an example population");
}

// Returns false when the request is left to the caller's general answer, and true when it was
// dealt with here, even if nothing could be sent.
bool CSimDpiService::Answer(CKitSession& Session, CTriPdu& Request, CTriRspTx& Responder)
{
    if (dynamic_cast<CIfSinkPdu*>(&Request)) return false;
    // Tested before the lookup, so that no action works on a request whose data was dropped.
    if (dynamic_cast<CQmfTrashPdu*>(&Request) || Request.OdaTrunc()) {
        Session.AnswerGeneral(Responder, QmfRc::MemAllocFail);
        return true;
    }
    const SimDpiOperation* OpP = SimDpiOperationOf(Request.PduID());
    // The general answer, sent as a request.
    if (!OpP) return false;
    try {
        // Building the answer lies inside the try as well, so running out of memory there is
        // handled like a failure in the action.
        Respond(Session, Responder, Serve(*OpP, Request, Session));
    } catch (const std::runtime_error& Failure) {
        Session.LogEvent('e', "dpi: %s failed: %s", OpP->NameP, Failure.what());
        Session.AnswerGeneral(Responder, QmfRc::TableFull);
    } catch (const std::bad_alloc&) {
        // Unanswered: the client's request runs into its time-out.
    }
    return true;
}

void CSimDpiService::Ended(CKitSession& Session)
{
    // The map is keyed by the session's address. A later session placed at the same address would
    // otherwise inherit these cursors.
    m_Cursors.erase(&Session);
}

CSimDpiService::Outcome CSimDpiService::Serve(const SimDpiOperation& Op, CTriPdu& Request,
                                              CKitSession& Session)
{
    switch (Op.Action) {
    case SimDpiAction::GetOne:
    case SimDpiAction::FindText:
    case SimDpiAction::List:
    case SimDpiAction::Keys:
    case SimDpiAction::Count:
        return Read(Op, Request);
    case SimDpiAction::Add:
    case SimDpiAction::Put:
    case SimDpiAction::Del:
    case SimDpiAction::DelMember:
    case SimDpiAction::Swap:
    case SimDpiAction::ResetDevice:
        return Change(Op, Request);
    default:
        // The remaining actions work on cursors. The lookup creates the session's entry at the
        // start positions on first use, so sessions that never page have none.
        return Page(Op, Request, m_Cursors[&Session]);
    }
}

void CSimDpiService::Respond(CKitSession& Session, CTriRspTx& Rsp, const Outcome& Out)
{
    // Finding no rows is not the same as having none to give: an empty collection has HasRows set
    // and goes out below as a head with count 0.
    if (!Out.HasRows) {
        Session.AnswerGeneral(Rsp, Out.Result);
        return;
    }
    const uint32_t Len = uint32_t(CltnHead + Out.Images.size());
    TQmfRef<CTriOda> DataP(QmfPoolNew<CQmfSegOda>(m_PoolP.Get(), Len, m_PoolP.Get()));
    // The count goes first in XDR order, then the records. These are copied unchanged, so Images
    // must already be in the form that is sent; two records of 100 bytes make CltnHead + 200
    // bytes.
    QmfToXdr(DataP->DataP(), Out.Rows);
    if (!Out.Images.empty())
        std::memcpy(DataP->DataP() + CltnHead, Out.Images.data(), Out.Images.size());
    Rsp.Respond(TQmfRef<CTriPdu>(new (m_PoolP.Get())
                                     CDpiPdu_RspGeneral(0, DataP, DummyArg{}, Tri_CurrentTime())));
}
