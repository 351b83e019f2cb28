// A connection's byte stream (TCP, TLS or shared memory) with its queue of outgoing transmit
// cells.
#pragma once

#include "Qmf/CQmfPoolObj.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriTxCell.h"
#include "ZerER/TriConnectUri.h"
#include "ZerER/TriFraming.h"

#include <ace/config-lite.h>

#include <cstdint>

// What a stream waits for after an operation would block: a TLS read can need the socket to
// become writable and a TLS write can need it to become readable.
enum class TriIoWait : uint8_t
{
    None,
    Read,
    Write,
};

// Outcome of one non-blocking handshake step.
enum class TriHandshake : uint8_t
{
    Done,
    // Call again once the socket is ready as Wants() says.
    InProgress,
    // FailureText() says why; the connection cannot be used.
    Failed,
};

// Streams are driven on the transport thread only and are not locked.
//
// The reactor-driven read loop of a connection: on read readiness call Rx until it returns
// RxWouldBlock, and keep calling it while RxPending() is true, since bytes a stream already
// holds (decrypted TLS records, the rest of a shared-memory message) make the socket no more
// readable. After any would-block (SendData 0, Rx RxWouldBlock, Handshake InProgress) wait for
// what Wants() names, which for TLS may be the other direction than the one that blocked.
class CTriSock : public CQmfPoolObj
{
public:
    enum TxState : uint32_t
    {
        TxIdle = 0,
        // Sending a cell that holds only an envelope.
        TxEnvelope = 1,
        // Sending envelope and PDU body, written as one block.
        TxPdu = 2,
        // Sending the PDU's out-of-line data.
        TxOda = 3,
    };

    enum OpResult : uint32_t
    {
        // Everything queued has been written.
        OpDone = 0,
        // The stream would block; data remains queued. Run ProcQ again when Wants() is ready.
        OpWouldBlock = 1,
        // The stream failed; the queue is left as it was.
        OpFailed = 2,
    };

    // Rx: nothing can be read now, and nothing failed.
    static constexpr int32_t RxWouldBlock = -2;
    static constexpr uint32_t FailureTextSize = 240;

    CTriSock() = default;
    ~CTriSock() override;
    CTriSock(const CTriSock&) = delete;
    CTriSock& operator=(const CTriSock&) = delete;

    // Appends the cell, then ProcQ().
    OpResult Tx(TQmfRef<CTriTxCell> CellP);
    // Continues at the byte where the last write stopped and writes the queued cells in order
    // until all is written, a write would block or the stream fails. Each write gathers the
    // unsent blocks of several cells (envelope and body, out-of-line data, padding); a PDU is
    // encoded and framed when its cell first takes part in a write. A cell is released once its
    // last byte is written.
    OpResult ProcQ();

    // By the position in the cell at the head of the queue.
    TxState CurTxState() const;
    // Cells held: the one in progress and those waiting.
    uint32_t TxCells() const { return m_TxCells; }
    // Bytes the queue holds: each cell's wire bytes not yet known to be written count with
    // the cell's own size, so that a queue of many small answers counts what it costs.
    uint64_t QueuedBytes() const { return m_QueuedBytes; }
    // Of them, the bytes of the cells waiting behind the one being written.
    uint64_t WaitingBytes() const;
    // What a cell counts in QueuedBytes.
    static uint32_t Charge(const CTriTxCell& Cell);
    // Bytes the queue has written since the stream was made.
    uint64_t BytesOut() const { return m_BytesOut; }

    // Bytes written (at most Len); 0 when the stream would block and wrote nothing; -1 on any
    // other failure.
    virtual int32_t SendData(const void* BufP, uint32_t Len) = 0;
    // As SendData over the blocks in order, as far as the stream takes them. Streams that cannot
    // gather write from the first block only.
    virtual int32_t SendDataV(const TriTxBlock* BlocksP, uint32_t Count);
    // The peer's address as "host:port" (empty for shared memory and when unknown), always
    // NUL-terminated within NameSize.
    virtual void GetPeerName(char* NameP, uint32_t NameSize) = 0;
    // Bytes read (MaxLen > 0); 0 when the peer closed; RxWouldBlock; -1 on failure.
    virtual int32_t Rx(void* BufP, uint32_t MaxLen) = 0;
    // The operating-system handle; ACE_INVALID_HANDLE (-1) when not open.
    virtual ACE_HANDLE GetHandle() const = 0;
    // Closes for good; a second call does nothing.
    virtual void Close() = 0;
    virtual TriTransportType ConType() const = 0;

    // True while the stream holds received bytes that the reactor will not signal.
    virtual bool RxPending() const { return false; }
    // After a would-block: what the stream waits for. None otherwise.
    virtual TriIoWait Wants() const { return m_Wants; }
    // One non-blocking step of the TLS handshake of the stream's role; plain streams have none
    // and return Done.
    virtual TriHandshake Handshake() { return TriHandshake::Done; }
    // Why the last handshake step or I/O failed ("" when nothing failed). Never holds key
    // material or data.
    virtual const char* FailureText() const { return m_Failure; }
    // TLS client: the host name (or address) the server's certificate must match, also sent as
    // the server name; set before the handshake. Plain streams ignore it.
    virtual void SetPeerHostName(const char*) {}

    bool IsOpen() const { return m_Open; }

protected:
    // Clears the open flag; false when the stream was closed already.
    bool MarkClosed();
    void SetWants(TriIoWait Wait) { m_Wants = Wait; }
    // printf-style; truncated to FailureTextSize - 1 characters.
    void SetFailure(const char* FmtP, ...) __attribute__((format(printf, 2, 3)));
    // The failure text for the errno value Err.
    void SetErrnoFailure(const char* WhatP, int Err);

private:
    // Blocks gathered into one write at most.
    static constexpr uint32_t MaxGather = 16;

    static void Frame(CTriTxCell& Cell);
    // The unsent blocks of the cells from the head on, at most MaxGather, and their bytes in
    // *BytesP; the number of blocks.
    uint32_t Gather(TriTxBlock* BlocksP, uint64_t* BytesP);
    // Counts Sent bytes as written, releasing the cells they complete.
    void Advance(uint32_t Sent);

    // Cells in order; the head is the one being written.
    CTriTxCell* m_HeadP = nullptr;
    CTriTxCell* m_TailP = nullptr;
    uint32_t m_TxCells = 0;
    uint64_t m_QueuedBytes = 0;
    uint64_t m_BytesOut = 0;
    bool m_Open = true;
    TriIoWait m_Wants = TriIoWait::None;
    char m_Failure[FailureTextSize] = {};
};
