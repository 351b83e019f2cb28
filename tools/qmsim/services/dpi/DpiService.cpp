// The provisioning interface in the simulator: every request served from the provisioning
// database (CSimDpiService); identifiers the interface does not know are answered with the
// general response carrying TransactionNotSupported.
#include "qmsim/CSimService.h"

#include "Interface/DpiPdu.h"
#include "Interface/DpiResultCodes.h"
#include "qmsim/services/dpi/CSimDpiService.h"

namespace {

class CDpiSimService : public CSimService
{
public:
    CDpiSimService()
        : CSimService("dpi", TriConfigs::Dpi, DpiPdus(), DpiRc::TransactionNotSupported)
    {
    }

    std::unique_ptr<CSimServiceState> NewState(const SimServiceContext& Context) const override
    {
        return std::make_unique<CSimDpiService>(Context);
    }
};

} // namespace

const CSimService& DpiService()
{
    static const CDpiSimService Service;
    return Service;
}
