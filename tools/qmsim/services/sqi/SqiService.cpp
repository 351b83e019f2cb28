// The queue statistics interface in the simulator: hourly statistics of its own messaging
// traffic (CSimSqiService); identifiers the interface does not know are answered with the
// general response carrying UnrecognizedPdu.
#include "qmsim/CSimService.h"

#include "Interface/SqiPdu.h"
#include "Interface/SqiResultCodes.h"
#include "qmsim/services/sqi/CSimSqiService.h"

namespace {

class CSqiSimService : public CSimService
{
public:
    CSqiSimService() : CSimService("sqi", TriConfigs::Sqi, SqiPdus(), SqiRc::UnrecognizedPdu) {}

    std::unique_ptr<CSimServiceState> NewState(const SimServiceContext& Context) const override
    {
        return std::make_unique<CSimSqiService>(Context);
    }
};

} // namespace

const CSimService& SqiService()
{
    static const CSqiSimService Service;
    return Service;
}
