// CSimSqiService: the queue statistics interface of the simulator, one per simulator, shared by
// every port: hourly statistics of the messaging traffic (see CSimSqiTally), kept in the data
// directory's sqistats/ (see CSimSqiStore) and written a second after they change and when the
// simulator stops.
//
// Where the interface leaves the server's behaviour open, this service does the following.
// - A session reads the newest file until it opens another; opening a name the directory does
//   not list is FileNotFound (a file exists once an hour of its week saw traffic). Without any
//   file, the hour and page requests are answered FileNotFound too.
// - First and last hour are the lowest and highest stored hour of the session's file; a value
//   other than 1 (first) and 0 (last) is UnsupportedRequest.
// - A list gives every hour of the range, stored or not (zero pages), each with its pages in
//   subzone order, so that page p is subzone p mod 2 of the range's hour p / 2. A range of 0
//   hours, of more than 12 (24 pages), or past the last hour key, is UnsupportedRequest.
// - A sum gives one page per subzone, the sum of every stored hour of the file in the range
//   (any number of hours from 1).
// - Page set header: word 1 the range's first hour key, word 2 its number of hours, word 4 the
//   number of subzones, word 5 0 for a list and 1 for a sum, word 7 0. Hold times are in
//   milliseconds.
// - Unknown identifiers are answered UnrecognizedPdu; answers sent as requests,
//   UnexpectedResult; a request whose PDU or data could not be allocated, OutOfBuffers.
#pragma once

#include "Interface/SqiPdu.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/TQmfRef.h"
#include "qmsim/CSimService.h"
#include "qmsim/services/sqi/CSimSqiStore.h"
#include "qmsim/services/sqi/CSimSqiTally.h"
#include "serverkit/KitLater.h"

#include <cstdint>
#include <map>
#include <string>

class CSimSqiService : public CSimServiceState
{
public:
    static constexpr uint32_t KeepAfterMs = 1000;
    static constexpr uint32_t MaxListHours = 24 / CSimSqiStore::Subzones;

    // Throws std::runtime_error when the data directory cannot be used.
    explicit CSimSqiService(const SimServiceContext& Context);
    ~CSimSqiService() override;

    bool Answer(CKitSession& Session, CTriPdu& Request, CTriRspTx& Responder) override;
    void Ended(CKitSession& Session) override { m_Open.erase(&Session); }

private:
    friend struct ::IfDispatchAccess;

    void Receive(CSqiPdu_ReqQList& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CSqiPdu_ReqQSum& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CSqiPdu_ReqQEnd& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CSqiPdu_ReqDir& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CSqiPdu_ReqConnect& Req, CKitSession& Session, CTriRspTx& Rsp);

    // The hours of the session's file, or null when there is none.
    const CSimSqiStore::Hours* HoursOf(CKitSession& Session) const;
    // Answers with the page set of Head's range (words 1, 2 and 5 given) holding Pages.
    void RespondPages(CTriRspTx& Rsp, SqiPageSet Head,
                      const std::vector<QmfStatData_Subzone>& Pages);
    void Respond(CTriRspTx& Rsp, uint32_t Result, TQmfRef<CTriOda> DataP = TQmfRef<CTriOda>());
    void Taken(const SimTrafficEvent& Event);

    CSimulator& m_Sim;
    TQmfRef<CQmfPool> m_PoolP;
    CSimSqiStore m_Store;
    CSimSqiTally m_Tally{m_Store};
    // The file each session opened.
    std::map<CKitSession*, std::string> m_Open;
    CKitTimer m_Timer{[this] { m_Store.Keep(); }};
};
