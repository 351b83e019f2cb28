// CSimCmiMailboxes: where the messaging service's requests to its clients wait and go out. Every
// session has a mailbox; one that holds a cookie outlives its session and keeps what comes for it
// until a session presents the cookie. A session has at most Window requests out at a time.
// While its connection is broken nothing goes out: what comes due waits in its mailbox and goes
// once the session resumed, and what went out before the break is the transport's to send again
// on resumption, so that nothing is lost or sent twice. A request that a session ended without
// answering goes back to the mailbox its owner names. Transport thread.
#pragma once

#include "Interface/CmiRecords.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriPdu.h"
#include "serverkit/CKitSession.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

class CSimCmiMailboxes
{
public:
    static constexpr uint32_t Window = 16;
    static constexpr uint32_t NoReport = UINT32_MAX;

    // One request on its way, and the report of a queued message it is (Report NoReport: none,
    // as for one sent on demand).
    struct Item
    {
        TQmfRef<CTriPdu> PduP;
        CmiMessageKey Key{};
        uint32_t Report = NoReport;
        // Its place in the order of the items, given when it is first put.
        uint64_t Seq = 0;
    };

    enum class Outcome
    {
        // The client answered, with a result.
        Answered,
        // It went out, and no answer came in time.
        Unanswered,
        // It did not go out: nobody was there for it, or its session did not want it.
        Dropped,
    };

    // What the service decides for its requests.
    class COwner
    {
    public:
        virtual ~COwner() = default;
        // The mailbox an item goes back to when its session ended without answering it, from
        // Mailbox, the session's; 0 drops it.
        virtual uint32_t Home(const Item& It, uint32_t Mailbox) = 0;
        // Whether Session takes the item now.
        virtual bool Wanted(const Item& It, CKitSession& Session) = 0;
        // The item is done with; Result is the client's answer when it answered.
        virtual void Settled(const Item& It, Outcome How, uint32_t Result) = 0;
        // Pump is to run soon, off the current call.
        virtual void WakeSoon() = 0;
    };

    explicit CSimCmiMailboxes(COwner& Owner) : m_Owner(Owner) {}
    CSimCmiMailboxes(const CSimCmiMailboxes&) = delete;
    CSimCmiMailboxes& operator=(const CSimCmiMailboxes&) = delete;

    // The mailbox of Session, made on its first use.
    uint32_t Of(CKitSession& Session);
    // The mailbox that holds Cookie, or 0.
    uint32_t OfCookie(uint32_t Cookie) const;
    // The mailbox that holds Cookie, made without a session when there is none.
    uint32_t ForCookie(uint32_t Cookie);
    uint32_t CookieOf(uint32_t Mailbox) const;
    // The session of the mailbox, or null.
    CKitSession* SessionOf(uint32_t Mailbox) const;
    // Session's mailbox takes Cookie, and what the mailbox that held it holds. Returns that
    // mailbox (0: none), which is then gone, or given to its own session afresh, without cookie.
    uint32_t TakeCookie(CKitSession& Session, uint32_t Cookie);

    // Queues the item behind those of the mailbox; one for a mailbox that is gone is dropped.
    void Put(uint32_t Mailbox, Item It);
    // Sends what may go out now.
    void Pump();

    void Resumed(CKitSession& Session);
    // What the session did not settle goes home; its mailbox stays for its cookie, or goes with
    // what it holds.
    void Ended(CKitSession& Session);

private:
    class CReceiver;

    struct Mailbox
    {
        uint32_t Cookie = 0;
        CKitSession* SessionP = nullptr;
        std::deque<Item> Items;
    };
    struct Session
    {
        TQmfRef<CKitSession> SessionP;
        uint32_t Mailbox = 0;
        uint32_t Out = 0;
        // Items whose answer did not come in time while the connection was broken: the
        // transport sends them again if the session resumes.
        std::vector<Item> Unconfirmed;
    };

    uint32_t NewMailbox(CKitSession* SessionP, uint32_t Cookie);
    void PumpSession(CKitSession* KeyP);
    // The end of an item that went out to Session (on the transport's call).
    void Ended(CKitSession& Session, Item It, std::optional<uint32_t> Answer, uint32_t Code);
    // The item goes back to the front of the mailbox its owner names for it.
    void GoHome(Item It, uint32_t Mailbox);

    COwner& m_Owner;
    std::map<uint32_t, Mailbox> m_Mailboxes;
    std::map<uint32_t, uint32_t> m_Cookies;
    std::map<CKitSession*, Session> m_Sessions;
    uint32_t m_LastMailbox = 0;
    uint64_t m_LastSeq = 0;
};
