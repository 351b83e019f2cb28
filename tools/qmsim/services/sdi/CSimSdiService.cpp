// The simulator's status display: subscriptions, directories, and the updates of its timer.
#include "qmsim/services/sdi/CSimSdiService.h"

#include "Interface/CSdiLogMsgListSrc.h"
#include "Interface/CSdiUpdateListSrc.h"
#include "Interface/SdiResultCodes.h"
#include "Qmf/CQmfTrashPdu.h"
#include "Qmf/QmfResultCodes.h"
#include "ZerER/TriStart.h"
#include "qmsim/CSimulator.h"
#include "qmsim/SimNameList.h"
#include "serverkit/CKitSession.h"

#include <algorithm>
#include <new>

namespace {

// The type held by the variant decides the kind of update sent; the string case is what remains
// after the other two.
CSdiUpdate UpdateOf(uint32_t PageNum, uint32_t FieldNum, const SimSdiValue& Value)
{
    if (const int32_t* CountP = std::get_if<int32_t>(&Value))
        return CSdiUpdate::OfSigned(PageNum, FieldNum, *CountP);
    if (const double* FigureP = std::get_if<double>(&Value))
        return CSdiUpdate::OfDouble(PageNum, FieldNum, *FigureP);
    return CSdiUpdate::OfString(PageNum, FieldNum, std::get<std::string>(Value).c_str());
}

} // namespace

CSimSdiService::CSimSdiService(const SimServiceContext& Context)
    : m_PoolP(Context.Sim.PoolP()), m_Figures(Context.Sim), m_Files(Context.Sim.Lines())
{
}

CSimSdiService::~CSimSdiService()
{
    // The cancel goes through Tri_RunOnTask rather than being called directly from whichever
    // thread destroys the service.
    Tri_RunOnTask([this] { m_Timer.Cancel(); });
}

// Returns false only for a sink PDU, which is left to the caller. In every other case the request
// counts as dealt with, even where a Receive sends no answer.
bool CSimSdiService::Answer(CKitSession& Session, CTriPdu& Request, CTriRspTx& Responder)
{
    if (dynamic_cast<CIfSinkPdu*>(&Request)) return false;
    // Checked before the dispatch, so that no Receive reads a request whose data did not arrive
    // whole.
    if (dynamic_cast<CQmfTrashPdu*>(&Request) || Request.OdaTrunc()) {
        Session.AnswerGeneral(Responder, SdiRc::OutOfBuffers);
        return true;
    }
    // Picks the Receive overload for the request's type; a type outside SdiPduTypes falls through
    // to the refusal below.
    if (TIfDispatch<SdiPduTypes>::Call(*this, Request, Session, Responder)) return true;
    Session.AnswerGeneral(Responder, SdiRc::UnexpectedRequest);
    return true;
}

void CSimSdiService::Ended(CKitSession& Session)
{
    const auto It = m_Watch.find(&Session);
    if (It == m_Watch.end()) return;
    // The file numbers are copied because the erase destroys the set. The session must be gone
    // from m_Watch before the recount, or it would still count as a watcher.
    const std::set<uint32_t> Files = It->second.Files;
    m_Watch.erase(It);
    for (const uint32_t FileNum : Files)
        CountWatchers(FileNum);
}

// Gives the place in the list counted from 1, and 0 for an unknown name: "messages" is page 3.
uint32_t CSimSdiService::NumberOf(const std::vector<std::string>& Names, const char* NameP)
{
    const auto It = std::find(Names.begin(), Names.end(), NameP);
    return It == Names.end() ? 0 : uint32_t(It - Names.begin() + 1);
}

void CSimSdiService::RespondNames(CTriRspTx& Rsp, const std::vector<std::string>& Names)
{
    try {
        // If the pool cannot supply the memory, the exception ends here and the request gets no
        // answer. The other responses and updates built from the pool do the same.
        Rsp.Respond(new (m_PoolP.Get()) CSdiPdu_RspGeneral(0, SimNameList(Names, m_PoolP.Get()),
                                                           DummyArg{}, Tri_CurrentTime()));
    } catch (const std::bad_alloc&) {
    }
}

// The answer with the page's number goes out first, then the whole page, so the client knows the
// number before the first update that uses it.
void CSimSdiService::Receive(CSdiPdu_ReqPageSubscribe& Req, CKitSession& Session, CTriRspTx& Rsp)
{
    const uint32_t PageNum = NumberOf(CSimSdiFigures::PageNames(), Req.StringP());
    if (PageNum == 0) {
        Session.AnswerGeneral(Rsp, TriRc::ObjectNotFound);
        return;
    }
    // Nobody watched a page: the pages are sampled afresh.
    if (!m_Timer.Armed() || m_Pages.empty()) {
        // While the timer runs, m_Pages is what the other watchers were last sent. Sampling here
        // then would hide those changes from the comparison in Tick(), so a new watcher gets the
        // last tick's figures instead.
        m_Pages = m_Figures.Sample();
        // An empty page at index 0 lets m_Pages be indexed by page number. Tick() does the same.
        m_Pages.insert(m_Pages.begin(), SimSdiFields());
    }
    Watch& W = m_Watch[&Session];
    W.Pages.insert(PageNum);
    try {
        Rsp.Respond(new (m_PoolP.Get())
                        CSdiPdu_RspObjNum(0u, PageNum, DummyArg{}, Tri_CurrentTime()));
    } catch (const std::bad_alloc&) {
    }
    // Lists every field, 1 to the page's size, as changed: later updates carry only differences,
    // so a new watcher needs the full page once.
    std::vector<uint32_t> Every(m_Pages[PageNum].size());
    for (size_t I = 0; I < Every.size(); ++I)
        Every[I] = uint32_t(I + 1);
    // A temporary Watch with just this page keeps the session's other pages from being sent again.
    SendPages(Session, Watch{{PageNum}, {}}, {{PageNum, Every}});
    Arm();
}

void CSimSdiService::Receive(CSdiPdu_ReqPageUnsubscribe& Req, CKitSession& Session, CTriRspTx& Rsp)
{
    const uint32_t PageNum = Req.Value();
    if (PageNum == 0 || PageNum > CSimSdiFigures::PageNames().size()) {
        Session.AnswerGeneral(Rsp, TriRc::ObjectNotFound);
        return;
    }
    // The timer is left alone; the next Tick() finds out whether anyone still watches and lets it
    // lapse if not.
    m_Watch[&Session].Pages.erase(PageNum);
    Session.AnswerGeneral(Rsp, 0);
}

void CSimSdiService::Receive(CSdiPdu_ReqFileSubscribe& Req, CKitSession& Session, CTriRspTx& Rsp)
{
    const uint32_t FileNum = NumberOf(CSimSdiLogFiles::Names(), Req.StringP());
    if (FileNum == 0) {
        Session.AnswerGeneral(Rsp, TriRc::ObjectNotFound);
        return;
    }
    m_Watch[&Session].Files.insert(FileNum);
    // Comes after the insert, since the count is taken from m_Watch. From here on the file's lines
    // are kept.
    CountWatchers(FileNum);
    try {
        Rsp.Respond(new (m_PoolP.Get())
                        CSdiPdu_RspObjNum(0u, FileNum, DummyArg{}, Tri_CurrentTime()));
    } catch (const std::bad_alloc&) {
    }
    Arm();
}

void CSimSdiService::Receive(CSdiPdu_ReqFileUnsubscribe& Req, CKitSession& Session, CTriRspTx& Rsp)
{
    const uint32_t FileNum = Req.Value();
    if (FileNum == 0 || FileNum > CSimSdiLogFiles::Names().size()) {
        Session.AnswerGeneral(Rsp, TriRc::ObjectNotFound);
        return;
    }
    m_Watch[&Session].Files.erase(FileNum);
    CountWatchers(FileNum);
    Session.AnswerGeneral(Rsp, 0);
}

void CSimSdiService::Receive(CSdiPdu_ReqUseUdp&, CKitSession&, CTriRspTx&)
{
    // Not answered; updates keep going over the session.
}

void CSimSdiService::Receive(CSdiPdu_ReqPageDir&, CKitSession&, CTriRspTx& Rsp)
{
    RespondNames(Rsp, CSimSdiFigures::PageNames());
}

void CSimSdiService::Receive(CSdiPdu_ReqFileDir&, CKitSession&, CTriRspTx& Rsp)
{
    RespondNames(Rsp, CSimSdiLogFiles::Names());
}

void CSimSdiService::CountWatchers(uint32_t FileNum)
{
    // Looks through all the sessions instead of keeping a counter, so a session that subscribes
    // twice or unsubscribes without a subscription cannot upset the result.
    bool Watched = false;
    for (const auto& [SessionP, W] : m_Watch)
        Watched = Watched || W.Files.count(FileNum) != 0;
    m_Files.Watched(FileNum, Watched);
}

void CSimSdiService::Arm()
{
    // Leaves a running timer as it is, so that new subscriptions do not put off the next tick.
    if (!m_Timer.Armed()) m_Timer.Arm(PeriodMs);
}

// Samples the pages, finds the fields that differ from the last sample, sends each connected
// session its share, and arms the timer again only while something is watched.
void CSimSdiService::Tick()
{
    std::vector<SimSdiFields> Pages = m_Figures.Sample();
    Pages.insert(Pages.begin(), SimSdiFields());
    std::map<uint32_t, std::vector<uint32_t>> Changed;
    for (uint32_t PageNum = 1; PageNum < Pages.size(); ++PageNum) {
        // Without an earlier page this is an empty one, kept alive by the reference, and every
        // field then counts as changed.
        const SimSdiFields& Was = m_Pages.size() > PageNum ? m_Pages[PageNum] : SimSdiFields();
        for (size_t I = 0; I < Pages[PageNum].size(); ++I)
            if (I >= Was.size() || Was[I] != Pages[PageNum][I])
                Changed[PageNum].push_back(uint32_t(I + 1));
    }
    // Has to come before the sending, because SendPages() reads the values from m_Pages.
    m_Pages = std::move(Pages);
    // Taken once for all sessions, since Take() empties the files.
    const std::vector<CSimSdiLogFiles::Line> Lines = m_Files.Take();
    bool Watching = false;
    for (const auto& [SessionP, W] : m_Watch) {
        // Reckoned before the connection check, so a session that is away but still subscribed
        // keeps the timer going.
        Watching = Watching || !W.Pages.empty() || !W.Files.empty();
        // A session held for resumption gets what changed once it is back.
        if (!SessionP->Connected()) continue;
        SendPages(*SessionP, W, Changed);
        SendLines(*SessionP, W, Lines);
    }
    if (Watching) Arm();
}

void CSimSdiService::SendPages(CKitSession& Session, const Watch& W,
                               const std::map<uint32_t, std::vector<uint32_t>>& Changed)
{
    CSdiUpdateListSrc List;
    for (const auto& [PageNum, Fields] : Changed) {
        if (!W.Pages.count(PageNum)) continue;
        // Field numbers start at 1 and the vector at 0, so field 3 is read from index 2.
        for (const uint32_t FieldNum : Fields)
            List.Add(UpdateOf(PageNum, FieldNum, m_Pages[PageNum][FieldNum - 1]));
    }
    TQmfRef<CTriOda> DataP;
    // No message goes out when none of the changed fields belongs to this session's pages, or when
    // the list cannot be encoded.
    if (List.FieldCount() == 0 || !List.Encode(m_PoolP.Get(), &DataP)) return;
    try {
        Post(Session,
             new (m_PoolP.Get()) CSdiPdu_ReqPageUpdate(0u, DataP, DummyArg{}, Tri_CurrentTime()));
    } catch (const std::bad_alloc&) {
    }
}

void CSimSdiService::SendLines(CKitSession& Session, const Watch& W,
                               const std::vector<CSimSdiLogFiles::Line>& Lines)
{
    std::vector<const CSimSdiLogFiles::Line*> Mine;
    for (const CSimSdiLogFiles::Line& L : Lines)
        if (W.Files.count(L.FileNum)) Mine.push_back(&L);
    // Splits the lines into lists of at most MaxMessagesPerList, in order. If that were 50, 120
    // lines would go as 50, 50 and 20.
    for (size_t First = 0; First < Mine.size(); First += MaxMessagesPerList) {
        CSdiLogMsgListSrc List;
        for (size_t I = First; I < std::min(Mine.size(), First + MaxMessagesPerList); ++I)
            List.Add(Mine[I]->FileNum, Mine[I]->Cell, Mine[I]->Text);
        TQmfRef<CTriOda> DataP;
        // Only this batch is given up; the following ones are still tried.
        if (!List.Encode(m_PoolP.Get(), &DataP)) continue;
        try {
            Post(Session, new (m_PoolP.Get())
                              CSdiPdu_ReqFileUpdate(0u, DataP, DummyArg{}, Tri_CurrentTime()));
        } catch (const std::bad_alloc&) {
        }
    }
}

void CSimSdiService::Post(CKitSession& Session, TQmfRef<CTriPdu> PduP)
{
    Session.PostReq(PduP, nullptr);
}
