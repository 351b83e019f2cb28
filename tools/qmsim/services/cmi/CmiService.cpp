// The messaging interface in the simulator. Its PDU and result-code tables do not exist yet:
// logins are served, and every request is answered with the transport's UnknownPdu.
#include "Qmf/QmfResultCodes.h"
#include "qmsim/CSimService.h"

const CSimService& CmiService()
{
    static const CSimService Service("cmi", TriConfigs::Cmi, 0x4080, TriRc::UnknownPdu);
    return Service;
}
