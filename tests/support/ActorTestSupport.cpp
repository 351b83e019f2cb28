// Shared helpers of the actor and transport tests.
#include "support/ActorTestSupport.h"

#include <sys/resource.h>
#include <unistd.h>

void BecomeOrdinaryUser()
{
    if (getuid() == 0 && setuid(65534) != 0) _exit(2);
    rlimit NoRt{0, 0};
    setrlimit(RLIMIT_RTPRIO, &NoRt);
}
