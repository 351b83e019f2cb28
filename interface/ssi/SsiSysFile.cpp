// The path of a system file named by its unique identifier.
#include "Interface/SsiSysFile.h"

#include "Qmf/QmfAssert.h"

#include <cstdio>

const char* Ssi_UidName(char* BufP, uint32_t Uid, size_t Len)
{
    const int Written = std::snprintf(BufP, Len, "/quillmor/sysfile/file_%08X", Uid);
    QMF_ASSERT(Written > 0 && size_t(Written) < Len);
    return BufP;
}
