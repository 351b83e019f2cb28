// The system status client's library version check.
#include "Interface/SsiLibVersion.h"

#include "Interface/IfLibVersion.h"

void SsiLibVersionCheckCascade()
{
    IfLibVersionCheckCascade();
}
