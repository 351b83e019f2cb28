// Event<Sender, Args>: the subscriber list of one event of a public class, and EventToken, which
// names one subscription.
#pragma once

#include "Tavrin/EventArgs.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Tavrin::QuillmorDotNet {

class EventToken
{
public:
    // A token that names no subscription.
    EventToken() = default;

    bool Valid() const noexcept { return m_Id != 0; }
    friend bool operator==(EventToken A, EventToken B) noexcept { return A.m_Id == B.m_Id; }
    friend bool operator!=(EventToken A, EventToken B) noexcept { return A.m_Id != B.m_Id; }

private:
    template <typename, typename> friend class Event;
    explicit EventToken(uint64_t Id) : m_Id(Id) {}

    uint64_t m_Id = 0;
};

// Add and Remove run under the owner's lock (the lock the event was made with). Raising takes
// the list as it stands under that lock and calls those handlers outside it, in subscription
// order: a handler added or removed while an event is being raised takes part from the next
// raise on. An exception thrown by a handler propagates to the raiser; the handlers after it
// are not called. Only Sender raises its events.
template <typename Sender, typename Args = EventArgs> class Event
{
public:
    using Handler = std::function<void(Sender&, const std::shared_ptr<Args>&)>;

    explicit Event(std::recursive_mutex& OwnerLock) : m_Lock(OwnerLock) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // An empty handler subscribes nothing and gets an invalid token.
    EventToken Add(Handler Fn)
    {
        if (!Fn) return EventToken();
        std::lock_guard<std::recursive_mutex> Guard(m_Lock);
        auto NextP = std::make_shared<List>(m_ListP ? *m_ListP : List());
        const EventToken Token(++m_LastId);
        NextP->emplace_back(Token, std::make_shared<const Handler>(std::move(Fn)));
        m_ListP = std::move(NextP);
        return Token;
    }

    // False when the token names no current subscription of this event.
    bool Remove(EventToken Token)
    {
        std::lock_guard<std::recursive_mutex> Guard(m_Lock);
        if (!m_ListP || !Token.Valid()) return false;
        for (auto It = m_ListP->begin(); It != m_ListP->end(); ++It) {
            if (It->first != Token) continue;
            auto NextP = std::make_shared<List>(*m_ListP);
            NextP->erase(NextP->begin() + (It - m_ListP->begin()));
            m_ListP = NextP->empty() ? nullptr : std::move(NextP);
            return true;
        }
        return false;
    }

    bool Empty() const
    {
        std::lock_guard<std::recursive_mutex> Guard(m_Lock);
        return !m_ListP;
    }

private:
    friend Sender;
    using List = std::vector<std::pair<EventToken, std::shared_ptr<const Handler>>>;

    void Raise(Sender& From, const std::shared_ptr<Args>& ArgsP) const
    {
        std::shared_ptr<const List> ListP;
        {
            std::lock_guard<std::recursive_mutex> Guard(m_Lock);
            ListP = m_ListP;
        }
        if (!ListP) return;
        for (const auto& Entry : *ListP)
            (*Entry.second)(From, ArgsP);
    }

    std::recursive_mutex& m_Lock;
    // Replaced whole on every change, never changed in place, so a raise can walk its copy
    // without the lock. Null while nobody is subscribed.
    std::shared_ptr<const List> m_ListP;
    uint64_t m_LastId = 0;
};

} // namespace Tavrin::QuillmorDotNet
