// The system status interface in the simulator: logins are served, and every request is
// answered with the general response carrying UnsupportedRequest.
#include "qmsim/CSimService.h"

#include "Interface/SsiPdu.h"
#include "Interface/SsiResultCodes.h"

const CSimService& SsiService()
{
    static const CSimService Service("ssi", TriConfigs::Ssi, CSsiPdu_Rsp_General::ID,
                                     SsiRc::UnsupportedRequest);
    return Service;
}
