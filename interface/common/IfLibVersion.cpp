// The interface layer's library version check.
#include "Interface/IfLibVersion.h"

#include "Qmf/QmfLibVersion.h"
#include "ZerER/TriStart.h"

void IfLibVersionCheckCascade()
{
    // Both direct checks run before either library's cascade, so a mismatch here is met first.
    QmfLibVersionCheck("Qmf", QmfLibVersion(), 2);
    QmfLibVersionCheck("Tri", TriLibVersion(), 14);
    QmfLibVersionCheckCascade();
    TriLibVersionCheckCascade();
}
