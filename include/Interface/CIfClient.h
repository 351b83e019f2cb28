// The base of the interface clients: the interface's PDU factory for incoming PDUs, and what
// every request shares: its PDU from the client's pool, its synchronous transaction or posting,
// its log lines, and the general answer to a request from the server.
#pragma once

#include "Interface/CIfPduFactory.h"
#include "Interface/IfPduSet.h"
#include "Interface/IfRequests.h"
#include "Qmf/CQmfLogSink.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriClient.h"
#include "ZerER/CTriRspRx.h"
#include "ZerER/CTriRspTx.h"
#include "ZerER/TriConfig.h"
#include "ZerER/TriStart.h"

#include <cstdint>
#include <new>
#include <utility>

class CIfClient : public CTriClient
{
public:
    CIfClient(const TriConfig* ConfigP, TQmfRef<CQmfPool> PoolP, TQmfRef<CQmfLogSink> TopicLoggerP,
              TQmfRef<CQmfLogSink> MainLoggerP, const CIfPduSet& Set);

    // Transport thread.
    TQmfRef<CTriPdu> NewPdu(uint32_t PduID, uint32_t PduLen, uint32_t OdaLen) override;

    const CIfPduFactory& Factory() const { return m_Factory; }
    const CIfPduSet& PduSet() const { return m_Factory.Set(); }

protected:
    // A PDU to send, from the client's pool, due its lifetime after the current tick; null when
    // the pool refuses.
    template <typename PduT, typename... Args> TQmfRef<CTriPdu> NewOut(const Args&... Fields);
    // The transaction name of the request PduID, from the table.
    const char* NameOf(uint32_t PduID) const;
    // Runs the request as a synchronous transaction under its transaction name: its result, and
    // the answer in *RspPP. A null PDU (an allocation that failed) gives MemAllocFail.
    uint32_t Xact(TQmfRef<CTriPdu> PduP, uint32_t PduID, TQmfRef<CTriPdu>* RspPP);
    // As Xact, under the transaction name NameP.
    uint32_t XactNamed(const char* NameP, TQmfRef<CTriPdu> PduP, TQmfRef<CTriPdu>* RspPP);
    // Runs the request as the synchronous transaction NameP and returns what Read(its result,
    // the answer or null, Args...) makes of it: the answer routine of the request's kind.
    template <typename ReadT, typename... Args>
    uint32_t XactRead(const char* NameP, TQmfRef<CTriPdu> PduP, ReadT Read, Args&&... A);
    // Posts the request; a null PDU ends the receiver with MemAllocFail at once.
    void Post(const IfRequestLog& Log, uint32_t PduID, TQmfRef<CTriPdu> PduP, CTriRspRx* RspP);
    // The log lines of a synchronous request before and after its transaction.
    void LogBefore(const IfRequestLog& Log, uint32_t PduID, CTriPdu* PduP);
    void LogAfter(const IfRequestLog& Log, uint32_t PduID, uint32_t Result, uint32_t Value = 0);
    // Answers a request from the server with the table's general answer carrying Result.
    void AnswerGeneral(CTriRspTx* RspP, uint32_t Result);

private:
    CIfPduFactory m_Factory;
};

template <typename PduT, typename... Args> TQmfRef<CTriPdu> CIfClient::NewOut(const Args&... Fields)
{
    try {
        return new (PoolP().Get()) PduT(Fields..., DummyArg{}, Tri_CurrentTime());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

template <typename ReadT, typename... Args>
uint32_t CIfClient::XactRead(const char* NameP, TQmfRef<CTriPdu> PduP, ReadT Read, Args&&... A)
{
    TQmfRef<CTriPdu> RspP;
    const uint32_t XactResult = XactNamed(NameP, PduP, &RspP);
    return Read(XactResult, RspP.Get(), std::forward<Args>(A)...);
}
