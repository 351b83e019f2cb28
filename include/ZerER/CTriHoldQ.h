// PDUs waiting for a logged-in connection, in the order they were sent.
#pragma once

#include "Qmf/TQmfRef.h"
#include "ZerER/CTriPdu.h"

#include <cstddef>
#include <deque>

class CTriEndpoint;

class CTriHoldQ
{
public:
    CTriHoldQ& operator+=(TQmfRef<CTriPdu> PduP);
    // Sends every held PDU in order through the endpoint's _Tx, then empties the queue.
    void Flush(CTriEndpoint* EndpointP);
    void Clear();
    // Drops every held PDU for which Sent returns true (it already went out another way).
    template <typename Pred> void RemoveIf(Pred Sent)
    {
        for (auto It = m_Pdus.begin(); It != m_Pdus.end();)
            It = Sent(It->Get()) ? m_Pdus.erase(It) : It + 1;
    }

    size_t Size() const { return m_Pdus.size(); }
    bool Empty() const { return m_Pdus.empty(); }

private:
    std::deque<TQmfRef<CTriPdu>> m_Pdus;
};
