// The framework's version number and the version check used by every library's cascade.
#include "Qmf/QmfLibVersion.h"

#include <cstdio>
#include <cstdlib>

uint32_t QmfLibVersion()
{
    return 2;
}

void QmfLibVersionCheckCascade() {}

void QmfLibVersionCheck(const char* NameP, uint32_t Found, uint32_t Expected)
{
    if (Found == Expected) return;
    char Text[96];
    std::snprintf(Text, sizeof(Text), "Library Version Mismatch on '%s'", NameP);
    std::perror(Text);
    std::abort();
}
