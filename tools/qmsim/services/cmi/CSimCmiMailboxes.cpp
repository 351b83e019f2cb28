// The mailboxes: sessions and cookies, sending within each session's window, and what becomes of
// a request by its answer or by the code that ended it without one.
#include "qmsim/services/cmi/CSimCmiMailboxes.h"

#include "Interface/CmiPdu.h"
#include "Interface/CmiResultCodes.h"
#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriRspRx.h"
#include "ZerER/CTriRspWheel.h"
#include "ZerER/TriStart.h"

#include <algorithm>

// The receiver of one request: hands its end back to the mailboxes and deletes itself.
class CSimCmiMailboxes::CReceiver : public CTriRspRx
{
public:
    // The base is built before m_Item takes the item, so the request's name can still be read from
    // It here.
    CReceiver(CSimCmiMailboxes& Boxes, CKitSession& Session, Item It)
        : CTriRspRx(&Session, CmiPdus().ByID(It.PduP->PduID())->NameP), m_Boxes(Boxes),
          m_Session(Session), m_Item(std::move(It))
    {
    }

    void ProcPdu(TQmfRef<CTriPdu> PduP) override
    {
        // A response of another type still counts as an answer: it is settled with
        // UnexpectedResponse, not sent again.
        const auto* AnswerP = dynamic_cast<const CCmiPdu_RspGeneral*>(PduP.Get());
        m_Boxes.Ended(m_Session, std::move(m_Item),
                      AnswerP ? AnswerP->Value() : CmiRc::UnexpectedResponse, 0);
        delete this;
    }
    void ProcResult(uint32_t Code) override
    {
        // The empty answer tells Ended that only Code says how the request finished.
        m_Boxes.Ended(m_Session, std::move(m_Item), std::nullopt, Code);
        delete this;
    }

private:
    CSimCmiMailboxes& m_Boxes;
    // Held by the receiver's endpoint reference.
    CKitSession& m_Session;
    Item m_Item;
};

uint32_t CSimCmiMailboxes::NewMailbox(CKitSession* SessionP, uint32_t Cookie)
{
    // Numbers start at 1, which leaves 0 free to mean "no mailbox" in OfCookie, TakeCookie and
    // COwner::Home.
    const uint32_t ID = ++m_LastMailbox;
    Mailbox& M = m_Mailboxes[ID];
    M.SessionP = SessionP;
    M.Cookie = Cookie;
    // Cookie 0 means none and is not indexed, so any number of mailboxes can be without one.
    if (Cookie != 0) m_Cookies[Cookie] = ID;
    return ID;
}

uint32_t CSimCmiMailboxes::Of(CKitSession& SessionRef)
{
    const auto It = m_Sessions.find(&SessionRef);
    if (It != m_Sessions.end()) return It->second.Mailbox;
    Session& S = m_Sessions[&SessionRef];
    // This counted reference keeps the session object alive until its end removes the entry, so
    // the raw pointer is sound as the map key.
    S.SessionP = &SessionRef;
    S.Mailbox = NewMailbox(&SessionRef, 0);
    return S.Mailbox;
}

uint32_t CSimCmiMailboxes::OfCookie(uint32_t Cookie) const
{
    const auto It = m_Cookies.find(Cookie);
    return It == m_Cookies.end() ? 0 : It->second;
}

uint32_t CSimCmiMailboxes::ForCookie(uint32_t Cookie)
{
    const uint32_t Found = OfCookie(Cookie);
    return Found != 0 ? Found : NewMailbox(nullptr, Cookie);
}

uint32_t CSimCmiMailboxes::CookieOf(uint32_t MailboxID) const
{
    const auto It = m_Mailboxes.find(MailboxID);
    return It == m_Mailboxes.end() ? 0 : It->second.Cookie;
}

CKitSession* CSimCmiMailboxes::SessionOf(uint32_t MailboxID) const
{
    const auto It = m_Mailboxes.find(MailboxID);
    return It == m_Mailboxes.end() ? nullptr : It->second.SessionP;
}

// Example: a session with mailbox 3 presents cookie 77, held by mailbox 1. Items 4 and 9 of
// mailbox 1 and item 6 of mailbox 3 become 4, 6, 9 in mailbox 3, cookie 77 now leads to 3, and 1
// is returned.
uint32_t CSimCmiMailboxes::TakeCookie(CKitSession& SessionRef, uint32_t Cookie)
{
    const uint32_t Mine = Of(SessionRef);
    const uint32_t Gave = OfCookie(Cookie);
    Mailbox& To = m_Mailboxes[Mine];
    if (Gave != 0 && Gave != Mine) {
        Mailbox& From = m_Mailboxes[Gave];
        std::deque<Item> Merged;
        // Both queues are sorted by Seq, which the merge relies on and keeps.
        std::merge(To.Items.begin(), To.Items.end(), From.Items.begin(), From.Items.end(),
                   std::back_inserter(Merged),
                   [](const Item& A, const Item& B) { return A.Seq < B.Seq; });
        To.Items = std::move(Merged);
        From.Items.clear();
        From.Cookie = 0;
        // A mailbox whose session is still there must stay, because that session's entry refers to
        // it by number.
        if (!From.SessionP) m_Mailboxes.erase(Gave);
    }
    // A mailbox holds one cookie at a time: the index entry of its former one goes, or that cookie
    // would still lead here.
    if (To.Cookie != 0 && To.Cookie != Cookie) m_Cookies.erase(To.Cookie);
    To.Cookie = Cookie;
    m_Cookies[Cookie] = Mine;
    if (!To.Items.empty()) m_Owner.WakeSoon();
    return Gave == Mine ? 0 : Gave;
}

void CSimCmiMailboxes::Put(uint32_t MailboxID, Item It)
{
    // An item that comes back keeps its first number, and with it its place in the order.
    if (It.Seq == 0) It.Seq = ++m_LastSeq;
    const auto MIt = m_Mailboxes.find(MailboxID);
    if (MIt == m_Mailboxes.end()) {
        // Mailbox 0 ends here too, since no mailbox has that number.
        m_Owner.Settled(It, Outcome::Dropped, 0);
        return;
    }
    std::deque<Item>& Items = MIt->second.Items;
    // An item back from a session goes before those that came due after it.
    const auto At = std::upper_bound(Items.begin(), Items.end(), It.Seq,
                                     [](uint64_t Seq, const Item& I) { return Seq < I.Seq; });
    // With 5 and 8 waiting, a returning item 3 goes to the front, while a new item, whose number
    // is the highest so far, goes to the end.
    Items.insert(At, std::move(It));
    if (MIt->second.SessionP) m_Owner.WakeSoon();
}

void CSimCmiMailboxes::Pump()
{
    // The keys are copied first because posting can end a session and so change m_Sessions during
    // the loop.
    std::vector<CKitSession*> Keys;
    for (const auto& [SessionP, S] : m_Sessions)
        Keys.push_back(SessionP);
    for (CKitSession* KeyP : Keys)
        PumpSession(KeyP);
}

// The transport may end a request, or the session, while it is posted: each pass looks the
// session and its mailbox up again.
void CSimCmiMailboxes::PumpSession(CKitSession* KeyP)
{
    for (;;) {
        const auto SIt = m_Sessions.find(KeyP);
        if (SIt == m_Sessions.end()) return;
        Session& S = SIt->second;
        // This reference keeps the session alive through the pass even if its entry is erased
        // during the post.
        TQmfRef<CKitSession> KitP = S.SessionP;
        std::deque<Item>& Items = m_Mailboxes[S.Mailbox].Items;
        if (Items.empty() || S.Out >= Window || KitP->ServerState() != TriServerState_Active ||
            KitP->RspWheelP()->Full())
            return;
        // The item leaves the queue before the owner or the transport is called, as either may
        // lead back into the mailboxes.
        Item It = std::move(Items.front());
        Items.pop_front();
        if (!m_Owner.Wanted(It, *KitP)) {
            m_Owner.Settled(It, Outcome::Dropped, 0);
            continue;
        }
        // The time to answer is counted from this sending, so waiting in the mailbox does not use
        // it up, and an item sent again gets a full term.
        It.PduP->Deadline(Tri_CurrentTime() + CmiPdus().ByID(It.PduP->PduID())->Lifetime);
        // Counted before the post: the request may end within the call, and Ended would then take
        // 1 from an unsigned 0. S is not used after the post for the same reason.
        ++S.Out;
        // A reference of its own, because the receiver takes over It in the same call and the
        // order in which arguments are evaluated is not fixed.
        TQmfRef<CTriPdu> PduP = It.PduP;
        KitP->_PostReq(PduP, new CReceiver(*this, *KitP, std::move(It)));
    }
}

void CSimCmiMailboxes::Ended(CKitSession& SessionRef, Item It, std::optional<uint32_t> Answer,
                             uint32_t Code)
{
    const auto SIt = m_Sessions.find(&SessionRef);
    if (SIt == m_Sessions.end()) {
        // The session's entry is already gone, so there is no mailbox number to send the item home
        // from; it is settled whatever the code.
        m_Owner.Settled(It, Answer ? Outcome::Answered : Outcome::Unanswered,
                        Answer.value_or(Code));
        return;
    }
    Session& S = SIt->second;
    // Each end frees one place in the window, and the wake lets a waiting item use it without
    // pumping inside the transport's call.
    --S.Out;
    m_Owner.WakeSoon();
    if (Answer) {
        m_Owner.Settled(It, Outcome::Answered, *Answer);
    } else if (Code != TriRc::Timeout) {
        // Not sent (no connection, a full window), or the session ended before an answer.
        GoHome(std::move(It), S.Mailbox);
    } else if (SessionRef.ServerState() == TriServerState_Active) {
        m_Owner.Settled(It, Outcome::Unanswered, Code);
    } else {
        // Neither settled nor sent home yet: Resumed settles it as unanswered, and the end of the
        // session sends it home. Requeuing it now could deliver it twice.
        S.Unconfirmed.push_back(std::move(It));
    }
}

// The item keeps its Seq, so Put places it ahead of younger ones; if the owner names mailbox 0,
// Put settles it as dropped.
void CSimCmiMailboxes::GoHome(Item It, uint32_t MailboxID)
{
    Put(m_Owner.Home(It, MailboxID), std::move(It));
}

void CSimCmiMailboxes::Resumed(CKitSession& SessionRef)
{
    const auto SIt = m_Sessions.find(&SessionRef);
    if (SIt == m_Sessions.end()) return;
    for (const Item& It : SIt->second.Unconfirmed)
        m_Owner.Settled(It, Outcome::Unanswered, TriRc::Timeout);
    SIt->second.Unconfirmed.clear();
    // Sending stopped while the session was not active, so what gathered in its mailbox needs a
    // new pump.
    m_Owner.WakeSoon();
}

void CSimCmiMailboxes::Ended(CKitSession& SessionRef)
{
    const auto SIt = m_Sessions.find(&SessionRef);
    if (SIt == m_Sessions.end()) return;
    // The entry is moved out and erased first, so calls made from here on find no session, while S
    // still holds the reference to it.
    Session S = std::move(SIt->second);
    m_Sessions.erase(SIt);
    Mailbox& M = m_Mailboxes[S.Mailbox];
    // Cleared before the items go home, so that Put does not wake the pump for a session that has
    // ended.
    M.SessionP = nullptr;
    for (Item& It : S.Unconfirmed)
        GoHome(std::move(It), S.Mailbox);
    // Checked only after the items went home: without a cookie nobody can claim the mailbox, and
    // those that returned to it are dropped with the rest.
    if (M.Cookie != 0) return;
    // Taken out so that the mailbox is already gone when the owner hears of the drops.
    std::deque<Item> Left = std::move(M.Items);
    m_Mailboxes.erase(S.Mailbox);
    for (const Item& It : Left)
        m_Owner.Settled(It, Outcome::Dropped, 0);
}
