// The billing data interface in the simulator. Its PDU and result-code tables do not exist yet:
// logins are served, and every request is answered with the transport's UnknownPdu.
#include "Qmf/QmfResultCodes.h"
#include "qmsim/CSimService.h"

const CSimService& BdiService()
{
    static const CSimService Service("bdi", TriConfigs::Bdi, 0x4002, TriRc::UnknownPdu);
    return Service;
}
