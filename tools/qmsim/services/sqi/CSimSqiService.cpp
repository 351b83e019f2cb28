// The simulator's queue statistics: files, hours, lists and sums of the stored pages.
#include "qmsim/services/sqi/CSimSqiService.h"

#include "Interface/CSqiPageSetSrc.h"
#include "Interface/SqiHourKey.h"
#include "Interface/SqiResultCodes.h"
#include "Qmf/CQmfTrashPdu.h"
#include "Qmf/QmfResultCodes.h"
#include "ZerER/TriStart.h"
#include "qmsim/CSimulator.h"
#include "qmsim/SimNameList.h"
#include "serverkit/CKitSession.h"

#include <cstring>
#include <new>

namespace {

// Adds every value of From to Into.
void AddPage(QmfStatData_Subzone& Into, const QmfStatData_Subzone& From)
{
    uint32_t A[SqiRecordValues];
    uint32_t B[SqiRecordValues];
    // The page is handled as a plain array of SqiRecordValues 32-bit words, so a new field is
    // summed without a change here as long as the record stays exactly that many words. Copying
    // out and back avoids reading the struct through a pointer of another type.
    std::memcpy(A, &Into, sizeof A);
    std::memcpy(B, &From, sizeof B);
    for (uint32_t I = 0; I < SqiRecordValues; ++I)
        A[I] += B[I];
    std::memcpy(&Into, A, sizeof A);
}

} // namespace

CSimSqiService::CSimSqiService(const SimServiceContext& Context)
    : m_Sim(Context.Sim), m_PoolP(Context.Sim.PoolP()),
      m_Store(Context.DataDir + "/sqistats",
              [&Sim = Context.Sim](const std::string& Line) { Sim.Print("qmsim: " + Line); })
{
    // From here each traffic event runs through Taken(), which counts it into the store and sees
    // to its writing.
    m_Sim.Traffic().Listen([this](const SimTrafficEvent& Event) { Taken(Event); });
}

CSimSqiService::~CSimSqiService()
{
    // The timer's callback calls Keep() on the same store, so it is cancelled before the last
    // Keep() below.
    Tri_RunOnTask([this] { m_Timer.Cancel(); });
    // Writes what changed since the timer last ran; a destructor has no caller to tell of a
    // failure, so it is printed.
    if (!m_Store.Keep()) m_Sim.Print("qmsim: sqi: the statistics could not be written");
}

void CSimSqiService::Taken(const SimTrafficEvent& Event)
{
    m_Tally.Take(Event);
    // An armed timer is left alone, so steady traffic cannot put the write off: changes at 0, 300
    // and 900 ms all go out at about 1000 ms. After a failed write the store stays dirty, and the
    // next event arms the timer again.
    if (m_Store.Dirty() && !m_Timer.Armed()) m_Timer.Arm(KeepAfterMs);
}

bool CSimSqiService::Answer(CKitSession& Session, CTriPdu& Request, CTriRspTx& Responder)
{
    // False leaves the answer to the caller; the PDU has no identifier this interface knows.
    if (dynamic_cast<CIfSinkPdu*>(&Request)) return false;
    // Must come before the dispatch: a PDU with truncated data could still match a Receive()
    // overload, which would then work on incomplete values.
    if (dynamic_cast<CQmfTrashPdu*>(&Request) || Request.OdaTrunc()) {
        Respond(Responder, SqiRc::OutOfBuffers);
        return true;
    }
    // Picks the Receive() overload by the PDU's type; a known PDU without an overload falls
    // through to UnexpectedResult.
    if (TIfDispatch<SqiPduTypes>::Call(*this, Request, Session, Responder)) return true;
    Respond(Responder, SqiRc::UnexpectedResult);
    return true;
}

void CSimSqiService::Respond(CTriRspTx& Rsp, uint32_t Result, TQmfRef<CTriOda> DataP)
{
    try {
        // Both the PDU and its data come from the pool, and either allocation may throw
        // std::bad_alloc, hence the try around the whole answer.
        TQmfRef<CTriPdu> PduP =
            DataP ? new (m_PoolP.Get())
                        CSqiPdu_RspGeneral(Result, DataP, DummyArg{}, Tri_CurrentTime())
                  : new (m_PoolP.Get()) CSqiPdu_RspGeneral(Result, DummyArg{}, Tri_CurrentTime());
        Rsp.Respond(PduP);
    } catch (const std::bad_alloc&) {
        // Unanswered: the client's request runs into its time-out.
    }
}

const CSimSqiStore::Hours* CSimSqiService::HoursOf(CKitSession& Session) const
{
    const auto It = m_Open.find(&Session);
    // A session that opened nothing has no entry, and its newest file is looked up at each
    // request, so it moves on to a new week's file as soon as that exists.
    if (It != m_Open.end()) return m_Store.HoursOf(It->second);
    const std::vector<std::string> Names = m_Store.Names();
    return Names.empty() ? nullptr : m_Store.HoursOf(Names.back());
}

void CSimSqiService::Receive(CSqiPdu_ReqDir&, CKitSession&, CTriRspTx& Rsp)
{
    try {
        // Building the name list can itself run out of memory, before Respond() and its own
        // handler are reached.
        Respond(Rsp, 0, SimNameList(m_Store.Names(), m_PoolP.Get()));
    } catch (const std::bad_alloc&) {
    }
}

void CSimSqiService::Receive(CSqiPdu_ReqConnect& Req, CKitSession& Session, CTriRspTx& Rsp)
{
    // Checked before m_Open is touched, so a failed open leaves the session on the file it had.
    if (!m_Store.HoursOf(Req.StringP())) return Respond(Rsp, QmfRc::FileNotFound);
    m_Open[&Session] = Req.StringP();
    Respond(Rsp, 0);
}

void CSimSqiService::Receive(CSqiPdu_ReqQEnd& Req, CKitSession& Session, CTriRspTx& Rsp)
{
    const CSimSqiStore::Hours* HoursP = HoursOf(Session);
    // A stored file may hold zero hours, and begin() and rbegin() below need at least one.
    if (!HoursP || HoursP->empty()) return Respond(Rsp, QmfRc::FileNotFound);
    if (Req.Value() > 1) return Respond(Rsp, SqiRc::UnsupportedRequest);
    const uint32_t Key = Req.Value() == 1 ? HoursP->begin()->first : HoursP->rbegin()->first;
    try {
        Rsp.Respond(new (m_PoolP.Get()) CSqiPdu_RspKey(Key, DummyArg{}, Tri_CurrentTime()));
    } catch (const std::bad_alloc&) {
    }
}

void CSimSqiService::Receive(CSqiPdu_ReqQList& Req, CKitSession& Session, CTriRspTx& Rsp)
{
    const CSimSqiStore::Hours* HoursP = HoursOf(Session);
    if (!HoursP) return Respond(Rsp, QmfRc::FileNotFound);
    const uint32_t First = Req.Value1();
    const uint32_t Count = Req.Value2();
    // The sum is taken in 64 bits so that First + Count cannot wrap in the loop below. With First
    // = UINT32_MAX - 5, a Count of 6 is accepted and 7 is refused.
    if (Count == 0 || Count > MaxListHours || uint64_t(First) + Count > UINT32_MAX)
        return Respond(Rsp, SqiRc::UnsupportedRequest);
    std::vector<QmfStatData_Subzone> Pages;
    // For First 100 and Count 2, pages 0 and 1 are hour 100 and pages 2 and 3 hour 101; an hour
    // not stored must still add its zero pages, or later pages would shift.
    for (uint32_t Key = First; Key < First + Count; ++Key) {
        const auto It = HoursP->find(Key);
        const CSimSqiStore::Hour Hour = It == HoursP->end() ? CSimSqiStore::Hour{} : It->second;
        Pages.insert(Pages.end(), Hour.begin(), Hour.end());
    }
    RespondPages(Rsp, SqiPageSet{First, Count, 0, 0, 0, 0, 0}, Pages);
}

void CSimSqiService::Receive(CSqiPdu_ReqQSum& Req, CKitSession& Session, CTriRspTx& Rsp)
{
    const CSimSqiStore::Hours* HoursP = HoursOf(Session);
    if (!HoursP) return Respond(Rsp, QmfRc::FileNotFound);
    const uint32_t First = Req.Value1();
    const uint32_t Count = Req.Value2();
    // Count needs no upper limit as in a list, because the answer has one page per subzone however
    // long the range is.
    if (Count == 0 || uint64_t(First) + Count > UINT32_MAX)
        return Respond(Rsp, SqiRc::UnsupportedRequest);
    std::vector<QmfStatData_Subzone> Pages(CSimSqiStore::Subzones, QmfStatData_Subzone{});
    // Walks the stored hours only, so a huge range costs no more than the file holds.
    for (auto It = HoursP->lower_bound(First); It != HoursP->end() && It->first < First + Count;
         ++It)
        for (uint32_t Zone = 0; Zone < CSimSqiStore::Subzones; ++Zone)
            AddPage(Pages[Zone], It->second[Zone]);
    RespondPages(Rsp, SqiPageSet{First, Count, 0, 0, 1, 0, 0}, Pages);
}

void CSimSqiService::RespondPages(CTriRspTx& Rsp, SqiPageSet Head,
                                  const std::vector<QmfStatData_Subzone>& Pages)
{
    Head.Head4 = CSimSqiStore::Subzones;
    CSqiPageSetSrc Set(Head);
    for (const QmfStatData_Subzone& Page : Pages)
        Set.Add(Page);
    TQmfRef<CTriOda> DataP;
    // Respond() with no data argument sends the bare result code.
    if (!Set.Encode(m_PoolP.Get(), &DataP)) return Respond(Rsp, SqiRc::OutOfBuffers);
    Respond(Rsp, 0, DataP);
}
