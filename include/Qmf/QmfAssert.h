// Internal consistency checks: a failed check prints where and what, then stops the process.
#pragma once

[[noreturn]] void QmfAssertFailed(const char* FileP, unsigned Line, const char* CondP);

// Guards invariants that correct callers cannot break; never used for peer or file input.
#define QMF_ASSERT(cond)                                                                           \
    ((cond) ? static_cast<void>(0) : QmfAssertFailed(__FILE__, __LINE__, #cond))
