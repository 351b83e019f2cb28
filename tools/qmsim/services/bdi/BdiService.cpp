// The billing data interface in the simulator: records of the messaging traffic handed out in
// batches (CSimBdiService); identifiers the interface does not know are answered with the
// general response carrying Unsupported.
#include "qmsim/CSimService.h"

#include "Interface/BdiPdu.h"
#include "Interface/BmiResultCodes.h"
#include "qmsim/services/bdi/CSimBdiService.h"

namespace {

class CBdiSimService : public CSimService
{
public:
    CBdiSimService() : CSimService("bdi", TriConfigs::Bdi, BdiPdus(), BmiRc::Unsupported) {}

    std::unique_ptr<CSimServiceState> NewState(const SimServiceContext& Context) const override
    {
        return std::make_unique<CSimBdiService>(Context);
    }
};

} // namespace

const CSimService& BdiService()
{
    static const CBdiSimService Service;
    return Service;
}
