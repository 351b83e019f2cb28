// The interface layer's library version check.
#include "Interface/SsiLibVersion.h"

#include "Qmf/QmfLibVersion.h"
#include "ZerER/TriStart.h"

void SsiLibVersionCheckCascade()
{
    QmfLibVersionCheck("Qmf", QmfLibVersion(), 2);
    QmfLibVersionCheck("Tri", TriLibVersion(), 14);
    QmfLibVersionCheckCascade();
    TriLibVersionCheckCascade();
}
