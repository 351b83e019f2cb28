// What the request tables of the interfaces share (see SsiRequests.h): parameter lists written
// as a count and a parenthesised list, and the log lines a request writes around itself.
#pragma once

#include <cstdint>

// QM_IF_PARAMS(2, (int A, int B)) is "int A, int B"; QM_IF_PARAMS_THEN(2, (int A, int B)) is
// "int A, int B," and empty for no parameters, so that a further parameter can follow either.
#define QM_IF_PARAMS(N, List) QM_IF_PARAMS_##N List
#define QM_IF_PARAMS_THEN(N, List) QM_IF_PARAMS_THEN_##N List
#define QM_IF_PARAMS_0()
#define QM_IF_PARAMS_1(A) A
#define QM_IF_PARAMS_2(A, B) A, B
#define QM_IF_PARAMS_3(A, B, C) A, B, C
#define QM_IF_PARAMS_4(A, B, C, D) A, B, C, D
#define QM_IF_PARAMS_THEN_0()
#define QM_IF_PARAMS_THEN_1(A) A,
#define QM_IF_PARAMS_THEN_2(A, B) A, B,
#define QM_IF_PARAMS_THEN_3(A, B, C) A, B, C,
#define QM_IF_PARAMS_THEN_4(A, B, C, D) A, B, C, D,

// The lines a request writes to the endpoint's log at level 'i', with its transaction name:
// before a synchronous transaction "-> Req %s " (or "-> Req %s (%s)" with the string the
// request carries), after it "<- Rsp %s (%08X)" (or "<- Rsp %s (%08X Label=%08x)" with the
// value), and "-> Req %s" when the asynchronous form is posted.
struct IfRequestLog
{
    enum Before : uint8_t
    {
        NoLine,
        Plain,
        WithString,
    };

    Before SyncBefore = NoLine;
    bool SyncAfter = false;
    // For SyncAfter, the label of the value; null for the result alone.
    const char* ValueLabelP = nullptr;
    bool AsyncPosted = false;
};

namespace IfLog {
constexpr IfRequestLog Quiet{};
constexpr IfRequestLog Noted{IfRequestLog::NoLine, false, nullptr, true};
constexpr IfRequestLog Control{IfRequestLog::Plain, true, nullptr, false};
constexpr IfRequestLog Valued(const char* LabelP)
{
    return {IfRequestLog::Plain, true, LabelP, true};
}
constexpr IfRequestLog Named(const char* LabelP)
{
    return {IfRequestLog::WithString, true, LabelP, true};
}
} // namespace IfLog

// Request tables whose rows are X(Operation, Kind, Pdu, N, (parameters), (PDU fields)) and whose
// transactions are named after their operations (status display, queue statistics, billing).
// For each answer kind the interface Iface defines Iface_SYNC_PARAMS_<Kind>(N, P), the parameters
// of the synchronous form (the row's, then the outputs of the kind), and Iface_SYNC_READ_<Kind>,
// the answer routine that reads the kind and the arguments it takes after the transaction's
// result and the answer (see CIfClient::XactRead); the asynchronous form takes the receiver
// <RxPrefix><Kind>. The client declares both forms of a row with QM_IF_DECLARE_NAMED_REQUEST and
// defines them with QM_IF_DEFINE_NAMED_REQUEST, its PDU classes being <PduPrefix><Pdu>.
#define QM_IF_DECLARE_NAMED_REQUEST(Iface, RxPrefix, Op, Kind, Pdu, N, P, F)                       \
    uint32_t Op(Iface##_SYNC_PARAMS_##Kind(N, P));                                                 \
    void Op(QM_IF_PARAMS_THEN(N, P) RxPrefix##Kind* RspP);
#define QM_IF_DEFINE_NAMED_REQUEST(Iface, Client, PduPrefix, RxPrefix, Op, Kind, Pdu, N, P, F)     \
    uint32_t Client::Op(Iface##_SYNC_PARAMS_##Kind(N, P))                                          \
    {                                                                                              \
        return XactRead(#Op, NewOut<PduPrefix##Pdu> F, Iface##_SYNC_READ_##Kind);                  \
    }                                                                                              \
    void Client::Op(QM_IF_PARAMS_THEN(N, P) RxPrefix##Kind* RspP)                                  \
    {                                                                                              \
        Post(IfLog::Quiet, PduPrefix##Pdu::ID, NewOut<PduPrefix##Pdu> F, RspP);                    \
    }
