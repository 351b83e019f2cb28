// CKitSession: the server kit's session, a server session over CTriServer. Its kit receives
// its PDUs, takes the fault for each request from the fault list, hands requests and events
// to the kit's handler and tells the kit's session hook about breaks, resumptions and the end.
// The requests and events it sends itself take their faults from the list too. It also answers
// in the protocol's general response, and cuts or garbles its stream when a test asks.
#pragma once

#include "Qmf/TQmfRef.h"
#include "ZerER/CTriPdu.h"
#include "ZerER/CTriRspTx.h"
#include "ZerER/CTriServer.h"
#include "ZerER/TriConfig.h"
#include "serverkit/CKitFaults.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class CKitServer;

// What happened to a session, in order (for tests to wait on).
enum class KitEvent
{
    Request,
    Event,
    Break,
    Reconnect,
    Disconnect,
};

// What the connection of the moment carried; counting starts again when the session resumes.
struct KitTally
{
    uint64_t Requests = 0;
    // Requests answered with the protocol's code for an unsupported request.
    uint64_t Unsupported = 0;
    uint64_t Events = 0;
};

// Every notification runs on the transport thread.
class CKitSession : public CTriServer
{
public:
    CKitSession(CKitServer* KitP, const char* AcctIDP, const char* AcctPWP, const char* PeerP,
                uint32_t SessionID, const TriConfig* ConfigP);

    TQmfRef<CTriPdu> NewPdu(uint32_t PduID, uint32_t PduLen, uint32_t OdaLen) override;
    void Notify_Req(TQmfRef<CTriPdu> PduP, CTriRspTx* RspP, bool LocalCongestion) override;
    void Notify_Disconnect(uint32_t Result) override;
    void Notify_DisconnectFail(uint32_t) override {}
    void Notify_Break() override;
    void Notify_Reconnect() override;
    // A request or event of the session's own goes out as its fault says (drop, delay, cut or
    // malformed; an answer fault does not apply to it).
    void _PostReq(TQmfRef<CTriPdu> PduP, CTriRspRx* RspP) override;
    void _Tx(TQmfRef<CTriPdu> PduP) override;

    // Transport thread: the next frame this session sends goes out only up to CutBytes bytes,
    // after which the connection fails as if the network cut it.
    void CutNextFrame(uint32_t CutBytes) { m_CutBytes = CutBytes; }
    // Transport thread: the connection fails now as if cut (the session is held for its client
    // to come back).
    void CutNow();
    // Transport thread: bytes go out on the connection as they stand (at most 256).
    void SendRaw(const std::vector<uint8_t>& Bytes);

    // Answers with the protocol's general response carrying Result; false (nothing sent) when
    // the protocol has none or it cannot be made. Any thread.
    bool AnswerGeneral(CTriRspTx& Rsp, uint32_t Result);
    // Answers a request that nobody serves with the protocol's code for it; logged and counted.
    void AnswerUnsupported(const CTriPdu& Request, CTriRspTx& Rsp);

    CKitServer& Kit() const { return *m_KitP; }
    // Transport thread.
    const KitTally& Tally() const { return m_Tally; }
    // Whether a connection carries the session: false from a break until it is resumed, and
    // once it ended. The session hook sees it as it was before the break or end it hears of.
    bool Connected() const { return m_Connected; }
    uint32_t DisconnectResult() const { return m_DisconnectResult.load(); }

private:
    // Takes the request's fault from the kit's list: true when the fault answered or dropped
    // the request, which is then not served; a fault on the answer waits for it.
    bool TakeFault(const CTriPdu& Request, CTriRspTx& Rsp);
    // Sends the answer as its fault says.
    void TxFaulty(TQmfRef<CTriPdu> PduP, const KitFault& Fault);
    // Writes the first Bytes bytes of the PDU's frame (KitFault::AnyByte: a number drawn from
    // Draw), in whole words and short of its last byte that is not padding, and fails the
    // connection once they are written; false (nothing done) without a logged-in connection.
    bool TxCut(CTriPdu& Pdu, uint32_t Bytes, uint32_t Draw = 0);

    CKitServer* m_KitP;
    uint32_t m_CutBytes = 0;
    // Faults waiting for the answers of requests, by the requests' serial numbers.
    std::map<uint32_t, KitFault> m_AnswerFaults;
    // The fault of the request or event being posted, for its first transmission.
    const CTriPdu* m_PostingP = nullptr;
    std::optional<KitFault> m_PostingFault;
    KitTally m_Tally;
    bool m_Connected = true;
    std::atomic<uint32_t> m_DisconnectResult{0};
};
