// CSimBdiService: the billing data interface of the simulated infrastructure, one per
// simulator, shared by every port. It makes billing records of the messaging service's traffic
// (SimBdiRecords.h) and keeps them in bdi/billing.db of the data directory (owner only) until a
// collector has received them.
//
// Where the interface leaves the server's behaviour open, this service does the following.
// - GetNext hands out the oldest records not yet received, at most the maximum asked for and at
//   most BatchMax (128) at a time; a maximum of 0 gives an empty set that still tells how many
//   wait. The remaining count is the number of records waiting after the batch, not counting
//   those another session holds; the overflow bit is set when it is not 0.
// - The interface has no acknowledgement and its sessions are not resumed after a break: a
//   batch counts as received, and its records are dropped from the database, when the session
//   that got it asks for the next batch, or when the session ends (the client disconnected, the
//   connection broke, the simulator stopped) after its answer went out (was framed for the
//   connection). A batch whose session ends before its answer went out (the connection failed
//   first, or the answer was still held back) is handed out again, to the next collector that
//   asks. A connection that fails part-way through writing an answer (the fault "cut
//   mid-frame") loses that batch: the server cannot tell it from one that was written whole.
// - While a session holds a batch, other sessions get the records after it.
// - A client that gives up on a request (its time-out) and asks again in the same session gets
//   the batch again when its answer had not gone out yet (the fault "delay"); when it had, the
//   batch counts as received.
// - A record whose database write fails is lost, and a received batch whose records cannot be
//   dropped may be handed out again, each with a line of the simulator's. A request whose
//   answer cannot be made is answered MemoryError, one received into the trash for lack of
//   memory MemoryError; identifiers without a row Unsupported.
#pragma once

#include "Interface/BdiPdu.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/TQmfRef.h"
#include "qmsim/CSimService.h"
#include "qmsim/CSimTraffic.h"
#include "qmsim/services/bdi/CSimBdiStore.h"
#include "serverkit/CKitSession.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CSimBdiService : public CSimServiceState
{
public:
    static constexpr const char* DirNameP = "bdi";
    static constexpr const char* FileNameP = "billing.db";
    static constexpr uint32_t BatchMax = 128;

    // Throws std::runtime_error when the database cannot be used.
    explicit CSimBdiService(const SimServiceContext& Context);
    // Batches still held whose answers went out count as received.
    ~CSimBdiService() override;

    bool Answer(CKitSession& Session, CTriPdu& Request, CTriRspTx& Responder) override;
    void Ended(CKitSession& Session) override;

private:
    friend struct ::IfDispatchAccess;

    void Receive(CBdiPdu_ReqGetRecordSet& Req, CKitSession& Session, CTriRspTx& Rsp);
    // The records of one traffic event, kept.
    void Keep(const SimTrafficEvent& Event);
    // The session is done with its batch: received when its answer went out, else waiting
    // again.
    void Settle(CKitSession& Session);
    // The next batch of at most Max records for Session, none of another session's.
    std::vector<SimBdiStored> NextBatch(CKitSession& Session, uint32_t Max);
    // Answers with a record set answer carrying Result and no set.
    void Refuse(CTriRspTx& Rsp, uint32_t Result);

    CSimulator& m_Sim;
    TQmfRef<CQmfPool> m_PoolP;
    CSimBdiStore m_Store;
    // A batch a session got and has not yet shown to be received.
    struct Held
    {
        std::vector<int64_t> Seqs;
        TQmfRef<CTriPdu> AnswerP;
        // Whether its answer was framed for the connection.
        bool Framed() const;
    };
    std::map<CKitSession*, Held> m_Held;
};
