// The simulated billing data interface: records made of the traffic, batches handed out and
// settled.
#include "qmsim/services/bdi/CSimBdiService.h"

#include "Interface/BmiResultCodes.h"
#include "Interface/CBdiRecordSetSrc.h"
#include "Interface/CIfSinkPdu.h"
#include "Interface/TIfDispatch.h"
#include "Qmf/CQmfTrashPdu.h"
#include "ZerER/TriStart.h"
#include "qmsim/CSimulator.h"
#include "qmsim/SimFiles.h"
#include "qmsim/services/bdi/SimBdiRecords.h"

#include <algorithm>
#include <new>
#include <set>

namespace {

// The answer that carries a batch, noting when it is framed for the connection.
class CBatchAnswer : public CBdiPdu_RspGetRecordSet
{
public:
    using CBdiPdu_RspGetRecordSet::CBdiPdu_RspGetRecordSet;

    // The flag is set before the encoding and whatever its result, so an answer counts as gone out
    // from the moment its framing begins.
    bool Encode(void* SPadP, uint32_t SPadLen) override
    {
        m_Framed = true;
        return CBdiPdu_RspGetRecordSet::Encode(SPadP, SPadLen);
    }
    bool Framed() const { return m_Framed; }

private:
    bool m_Framed = false;
};

// Makes the directory as well as the name, because it runs in the constructor's initialiser list,
// just before m_Store opens the file there.
std::string StorePath(const SimServiceContext& Context)
{
    const std::string Dir = Context.DataDir + "/" + CSimBdiService::DirNameP;
    SimMakeDirectory(Dir);
    return Dir + "/" + CSimBdiService::FileNameP;
}

} // namespace

CSimBdiService::CSimBdiService(const SimServiceContext& Context)
    : m_Sim(Context.Sim), m_PoolP(Context.Sim.PoolP()), m_Store(StorePath(Context))
{
    m_Sim.Traffic().Listen([this](const SimTrafficEvent& Event) { Keep(Event); });
}

CSimBdiService::~CSimBdiService()
{
    // Batches whose answers were not framed are left alone: their records are still in the
    // database and are handed out after the next start.
    for (const auto& [SessionP, Batch] : m_Held)
        if (Batch.Framed()) m_Store.Received(Batch.Seqs);
}

void CSimBdiService::Keep(const SimTrafficEvent& Event)
{
    for (const BdiRecordSrc& Record : SimBdiRecordsOf(Event))
        if (m_Store.Add(Record) == 0)
            m_Sim.Print("qmsim: bdi: a billing record was lost: " + m_Store.LastError());
}

bool CSimBdiService::Answer(CKitSession& Session, CTriPdu& Request, CTriRspTx& Responder)
{
    if (dynamic_cast<CIfSinkPdu*>(&Request)) return false;
    // The dispatch calls Receive for the request type it knows. What it does not take is told
    // apart below: a trash PDU stands for a request that found no memory, anything else for an
    // unsupported identifier.
    if (TIfDispatch<BdiPduTypes>::Call(*this, Request, Session, Responder)) return true;
    const bool Trashed = dynamic_cast<CQmfTrashPdu*>(&Request) != nullptr;
    Session.AnswerGeneral(Responder, Trashed ? BmiRc::MemoryError : BmiRc::Unsupported);
    return true;
}

void CSimBdiService::Ended(CKitSession& Session)
{
    Settle(Session);
}

void CSimBdiService::Settle(CKitSession& Session)
{
    const auto It = m_Held.find(&Session);
    // Holding nothing is normal: it is so before the first request and after an empty batch.
    if (It == m_Held.end()) return;
    if (It->second.Framed() && !m_Store.Received(It->second.Seqs))
        m_Sim.Print("qmsim: bdi: a received batch could not be dropped: " + m_Store.LastError());
    // The batch is let go in each case. If its answer was not framed, or the database refused, the
    // records are still stored and become available to every session again.
    m_Held.erase(It);
}

std::vector<SimBdiStored> CSimBdiService::NextBatch(CKitSession& Session, uint32_t Max)
{
    std::set<int64_t> Others;
    for (const auto& [SessionP, Batch] : m_Held)
        if (SessionP != &Session) Others.insert(Batch.Seqs.begin(), Batch.Seqs.end());
    // Up to Others.size() of the records read may be held elsewhere, so that many more are asked
    // for. If another session holds 1 to 3 and Max is 2, five are read and 4 and 5 remain.
    std::vector<SimBdiStored> Batch = m_Store.Pending(Max + uint32_t(Others.size()));
    Batch.erase(std::remove_if(Batch.begin(), Batch.end(),
                               [&](const SimBdiStored& S) { return Others.count(S.Seq) != 0; }),
                Batch.end());
    // Held records may lie beyond those read, which leaves too many: with 4 and 5 held and Max 2,
    // records 1 to 4 are read, three remain and one is cut.
    if (Batch.size() > Max) Batch.resize(Max);
    return Batch;
}

void CSimBdiService::Receive(CBdiPdu_ReqGetRecordSet& Req, CKitSession& Session, CTriRspTx& Rsp)
{
    // This comes first, so that the session's previous batch is dropped or released before the
    // next is chosen and is not in the counts below.
    Settle(Session);
    const uint32_t Max = std::min(Req.Value(), BatchMax);
    const std::vector<SimBdiStored> Batch = NextBatch(Session, Max);
    uint32_t HeldCount = 0;
    for (const auto& [SessionP, Batch] : m_Held)
        HeldCount += uint32_t(Batch.Seqs.size());
    const uint32_t Pending = m_Store.PendingCount();
    // HeldCount covers just the other sessions here. With 10 stored, 3 held by others and a batch
    // of 4, 3 remain. The min keeps the unsigned difference from wrapping when PendingCount
    // returns 0 after a refusal.
    const uint32_t Remaining = Pending - std::min(Pending, HeldCount + uint32_t(Batch.size()));

    CBdiRecordSetSrc Src;
    std::vector<int64_t> Seqs;
    for (const SimBdiStored& S : Batch) {
        // Just the records that went into the set get their numbers into Seqs; the rest are not
        // held, so they stay available.
        if (!Src.Add(S.Record)) break;
        Seqs.push_back(S.Seq);
    }
    TQmfRef<CTriOda> DataP;
    // A failure here or in the allocation below returns before m_Held is set, so the records are
    // not tied to an answer that was never made.
    if (!Src.Encode(Remaining != 0, Remaining, m_PoolP.Get(), &DataP))
        return Refuse(Rsp, BmiRc::MemoryError);
    Session.LogEvent('i', "bdi: %u records handed out, %u waiting", Src.Count(), Remaining);
    TQmfRef<CBatchAnswer> AnswerP;
    try {
        AnswerP = new (m_PoolP.Get()) CBatchAnswer(0, DataP, DummyArg{}, Tri_CurrentTime());
    } catch (const std::bad_alloc&) {
        return Refuse(Rsp, BmiRc::MemoryError);
    }
    // Held before the answer goes: a connection that fails as it is handed over ends the
    // session within Respond.
    if (!Seqs.empty()) m_Held[&Session] = Held{std::move(Seqs), AnswerP.Get()};
    Rsp.Respond(AnswerP.Get());
}

bool CSimBdiService::Held::Framed() const
{
    // The cast holds because Receive is the one place that fills m_Held, and it stores a
    // CBatchAnswer.
    return static_cast<const CBatchAnswer&>(*AnswerP).Framed();
}

void CSimBdiService::Refuse(CTriRspTx& Rsp, uint32_t Result)
{
    try {
        Rsp.Respond(new (m_PoolP.Get())
                        CBdiPdu_RspGetRecordSet(Result, DummyArg{}, Tri_CurrentTime()));
    } catch (const std::bad_alloc&) {
        // Unanswered: the client's request runs into its time-out.
    }
}
