// CSimSdiService: the status display interface of the simulator, one per simulator, shared by
// every port: status pages of the simulator's own figures and log files of its own lines.
//
// Pages (numbered from 1 in this order; every count a signed 32-bit value, every figure that
// may pass 32 bits or has a fraction a double):
//   1 "sessions"  field k: the sessions of the k-th interface of qmsim's service list (in the
//                 order of their names: bdi, cmi, dpi, sdi, sqi, ssi) that have not ended;
//   2 "requests"  field k: that interface's requests per second since the last update; field
//                 N + k (N interfaces): its requests so far;
//   3 "messages"  1 messages accepted, 2 refused, 3 delivered, 4 failed, 5 answers and other
//                 reports made due, 6 messages queued now, 7 the longest queue of one address;
//   4 "pool"      the simulator's pool: 1 bytes used, 2 bytes free, 3 allocations, 4 frees,
//                 5 refused allocations.
// Log files (numbered from 1): 1 "qmsim", the simulator's summary lines; 2 "transport", the
// transport's and the sessions' log lines. A message's level is the line's level character
// ('i', 'w', 'e'), its time seconds since 1970, its sequence number counted per file from 1,
// its subjects and time base 0; texts longer than 400 bytes are cut.
//
// Where the interface leaves the server's behaviour open, this service does the following.
// - Names are compared exactly; an unknown name, or an unsubscribe of an unknown number, is
//   answered ObjectNotFound. Subscribing again to what the session watches answers the same
//   number; unsubscribing from what it does not watch succeeds.
// - A page subscription is answered with the page's number, followed by an update of every
//   field. Every 500 ms the pages are sampled and the fields whose value changed go to every
//   subscriber of their page, all of a session's pages in one update list.
// - A file subscription shows the lines written from then on; they go out every 500 ms, at most
//   64 messages a list. At most 1000 lines of a file wait between two sends (the oldest are
//   dropped). Lines are kept only while a session watches the file.
// - Pages and files are never closed. UseUdp is taken and ignored: updates go over the session.
// - A session's subscriptions end with the session; they are kept while it is held for
//   resumption, and what changed in between is sent once it is back.
// - Unknown identifiers, and PDUs that could not be allocated, are answered UnrecognizedPdu or
//   OutOfBuffers; answers and the server's own requests sent by a client, UnexpectedRequest.
#pragma once

#include "Interface/SdiPdu.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/TQmfRef.h"
#include "qmsim/CSimService.h"
#include "qmsim/services/sdi/CSimSdiFigures.h"
#include "qmsim/services/sdi/CSimSdiLogFiles.h"
#include "serverkit/KitLater.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

class CSimSdiService : public CSimServiceState
{
public:
    static constexpr uint32_t PeriodMs = 500;
    static constexpr size_t MaxMessagesPerList = 64;

    explicit CSimSdiService(const SimServiceContext& Context);
    ~CSimSdiService() override;

    bool Answer(CKitSession& Session, CTriPdu& Request, CTriRspTx& Responder) override;
    void Ended(CKitSession& Session) override;

private:
    struct Watch
    {
        std::set<uint32_t> Pages;
        std::set<uint32_t> Files;
    };

    friend struct ::IfDispatchAccess;

    void Receive(CSdiPdu_ReqPageSubscribe& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CSdiPdu_ReqPageUnsubscribe& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CSdiPdu_ReqFileSubscribe& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CSdiPdu_ReqFileUnsubscribe& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CSdiPdu_ReqUseUdp& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CSdiPdu_ReqPageDir& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CSdiPdu_ReqFileDir& Req, CKitSession& Session, CTriRspTx& Rsp);

    // The number of Name in Names (from 1), or 0.
    static uint32_t NumberOf(const std::vector<std::string>& Names, const char* NameP);
    // Answers with the names; an answer that cannot be made leaves the request to its time-out.
    void RespondNames(CTriRspTx& Rsp, const std::vector<std::string>& Names);
    // Whether any session watches file FileNum, told to the log files.
    void CountWatchers(uint32_t FileNum);

    // The timer: pages sampled and changes sent, lines sent; armed while anyone watches.
    void Tick();
    void Arm();
    // The fields of the pages in Changed (by page number) that Session watches, in one list.
    void SendPages(CKitSession& Session, const Watch& W,
                   const std::map<uint32_t, std::vector<uint32_t>>& Changed);
    void SendLines(CKitSession& Session, const Watch& W,
                   const std::vector<CSimSdiLogFiles::Line>& Lines);
    void Post(CKitSession& Session, TQmfRef<CTriPdu> PduP);

    TQmfRef<CQmfPool> m_PoolP;
    CSimSdiFigures m_Figures;
    CSimSdiLogFiles m_Files;
    // The pages as last sampled, by page number from 1 (index 0 unused).
    std::vector<SimSdiFields> m_Pages;
    std::map<CKitSession*, Watch> m_Watch;
    CKitTimer m_Timer{[this] { Tick(); }};
};
