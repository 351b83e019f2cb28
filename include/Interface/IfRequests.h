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
