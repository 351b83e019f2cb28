// The status display interface in the simulator. Its PDU and result-code tables do not exist yet:
// logins are served, and every request is answered with the transport's UnknownPdu.
#include "Qmf/QmfResultCodes.h"
#include "qmsim/CSimService.h"

const CSimService& SdiService()
{
    static const CSimService Service("sdi", TriConfigs::Sdi, 0x400b, TriRc::UnknownPdu);
    return Service;
}
