// Ends what still runs on the transport task when it stops.
#include "zerer2/TriTransportStop.h"

#include "Qmf/QmfResultCodes.h"
#include "ZerER/CTriHandler.h"

void TriTransportStopping()
{
    TriRevokeAllPorts();
    CTriHandler::CloseAll(TriRc::Stopped);
}
