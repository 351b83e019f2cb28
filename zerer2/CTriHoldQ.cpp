// The hold queue of an endpoint without a logged-in connection.
#include "ZerER/CTriHoldQ.h"

#include "ZerER/CTriEndpoint.h"

CTriHoldQ& CTriHoldQ::operator+=(TQmfRef<CTriPdu> PduP)
{
    m_Pdus.push_back(PduP);
    return *this;
}

void CTriHoldQ::Flush(CTriEndpoint* EndpointP)
{
    std::deque<TQmfRef<CTriPdu>> Pdus;
    Pdus.swap(m_Pdus);
    for (TQmfRef<CTriPdu>& PduP : Pdus)
        EndpointP->_Tx(PduP);
}

void CTriHoldQ::Clear()
{
    m_Pdus.clear();
}
