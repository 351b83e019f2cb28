// The counted start and stop of the ACE library.
#include "Qmf/QmfAce.h"

#include <ace/Init_ACE.h>

#include <mutex>

namespace {
std::mutex g_AceMutex;
uint32_t g_AceStarts = 0;
} // namespace

bool QmfStartAce(uint32_t, uint32_t, bool)
{
    std::lock_guard<std::mutex> Lock(g_AceMutex);
    if (++g_AceStarts != 1) return false;
    ACE::init();
    return true;
}

bool QmfStopAce()
{
    std::lock_guard<std::mutex> Lock(g_AceMutex);
    if (g_AceStarts == 0 || --g_AceStarts != 0) return false;
    ACE::fini();
    return true;
}
