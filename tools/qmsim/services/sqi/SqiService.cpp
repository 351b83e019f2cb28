// The queue statistics interface in the simulator. Its PDU and result-code tables do not exist yet:
// logins are served, and every request is answered with the transport's UnknownPdu.
#include "Qmf/QmfResultCodes.h"
#include "qmsim/CSimService.h"

const CSimService& SqiService()
{
    static const CSimService Service("sqi", TriConfigs::Sqi, 0x4005, TriRc::UnknownPdu);
    return Service;
}
