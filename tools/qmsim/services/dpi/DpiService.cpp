// The provisioning interface in the simulator. Its PDU and result-code tables do not exist yet:
// logins are served, and every request is answered with the transport's UnknownPdu.
#include "Qmf/QmfResultCodes.h"
#include "qmsim/CSimService.h"

const CSimService& DpiService()
{
    static const CSimService Service("dpi", TriConfigs::Dpi, 0x4000, TriRc::UnknownPdu);
    return Service;
}
