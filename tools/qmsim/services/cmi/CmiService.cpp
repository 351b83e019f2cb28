// The messaging interface in the simulator: every request served by the infrastructure it
// simulates (CSimCmiService); identifiers the interface does not know are answered with the
// general response carrying UnrecognizedPdu.
#include "qmsim/CSimService.h"

#include "Interface/CmiPdu.h"
#include "Interface/CmiResultCodes.h"
#include "qmsim/services/cmi/CSimCmiService.h"

namespace {

class CCmiSimService : public CSimService
{
public:
    CCmiSimService() : CSimService("cmi", TriConfigs::Cmi, CmiPdus(), CmiRc::UnrecognizedPdu) {}

    std::unique_ptr<CSimServiceState> NewState(const SimServiceContext& Context) const override
    {
        return std::make_unique<CSimCmiService>(Context);
    }
};

} // namespace

const CSimService& CmiService()
{
    static const CCmiSimService Service;
    return Service;
}
