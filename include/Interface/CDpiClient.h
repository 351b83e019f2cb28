// The native client of the provisioning interface: reads, adds, changes and deletes the rows of
// the subscriber database (accounts, HIX entries, scan groups, devices, aliases, service plans,
// regions, canned-message groups, status groups, encryption keys, groups and their members,
// group custom responses, device encryption, monitor and alarm-relay devices), counts them,
// lists their keys, pages through devices with the server's cursors and swaps two devices.
#pragma once

#include "Interface/CIfClient.h"
#include "Interface/DpiPdu.h"
#include "Interface/DpiRecords.h"
#include "Interface/DpiRequests.h"
#include "Interface/TDpiCltn.h"
#include "Qmf/CQmfLogSink.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/TriConfig.h"

#include <cstdint>

// Made with new and held through TQmfRef, like every endpoint. Every operation is one
// synchronous transaction under its transaction name: it blocks the calling thread (refused with
// Deadlock on the transport thread) and returns 0 or the failure code (see DpiAnswer for how
// answers read), writing its output on success only. Failures to allocate the request, the
// data it sends or the collection it returns give LocalMemAllocationFail, and nothing is sent
// for them; a text longer than the request carries (62 characters) gives ValueTooLong, and
// nothing is sent. Adds and puts send a wire-order copy of the caller's collection, which stays
// as it is, readable, whatever the outcome.
//
// The server sends no requests of this interface: one that comes is answered
// TransactionNotSupported, or RemoteCongestion when the server exceeds its allowance.
class CDpiClient : public CIfClient
{
public:
    static const TriConfig& _DpiConfig;

    // Without a pool the client makes a growing one named "Dpi Client", limited to MemAlloc
    // bytes (0: no limit). The loggers may be empty.
    CDpiClient(TQmfRef<CQmfLogSink> TopicLoggerP, TQmfRef<CQmfLogSink> MainLoggerP);
    CDpiClient(uint32_t MemAlloc, TQmfRef<CQmfLogSink> TopicLoggerP,
               TQmfRef<CQmfLogSink> MainLoggerP);
    CDpiClient(TQmfRef<CQmfPool> PoolP, TQmfRef<CQmfLogSink> TopicLoggerP,
               TQmfRef<CQmfLogSink> MainLoggerP);

    // Transport thread.
    void Notify_Req(TQmfRef<CTriPdu> PduP, CTriRspTx* RspP, bool LocalCongestion) override;
    void Notify_Break() override {}
    void Notify_Reconnect() override {}

    // Every operation of DpiRequests.h.
    DPI_REQUESTS(DPI_DECLARE_REQUEST)

private:
    // The transaction of a request (null: its PDU could not be made) and the reading of its
    // answer, one form per output.
    uint32_t GenXact(TQmfRef<CTriPdu> PduP);
    uint32_t GenXact(TQmfRef<CTriPdu> PduP, uint32_t* CountP);
    template <typename T> uint32_t GenXact(TQmfRef<CTriPdu> PduP, TQmfRef<TDpiCltn<T>>* OutP);
    // The transaction's result, and its answer in *RspPP; LocalMemAllocationFail, with nothing
    // sent, for a request that could not be made (null).
    uint32_t Run(TQmfRef<CTriPdu> PduP, TQmfRef<CTriPdu>* RspPP);
};
