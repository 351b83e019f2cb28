// The one place that reports a broken invariant and stops the process.
#include "Qmf/QmfAssert.h"

#include <cstdio>
#include <cstdlib>

void QmfAssertFailed(const char* FileP, unsigned Line, const char* CondP)
{
    std::printf("\nASSERT: file %s, line %u failed for '%s'\n", FileP, Line, CondP);
    std::printf("\nCORE DUMPING NOW\n");
    std::fflush(stdout);
    std::abort();
}
