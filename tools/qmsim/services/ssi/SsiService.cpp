// The system status interface in the simulator: every request served by the system it
// simulates (CSimSsiService); identifiers the interface does not know are answered with the
// general response carrying UnrecognizedPdu.
#include "qmsim/CSimService.h"

#include "Interface/SsiPdu.h"
#include "Interface/SsiResultCodes.h"
#include "qmsim/services/ssi/CSimSsiService.h"

namespace {

class CSsiSimService : public CSimService
{
public:
    CSsiSimService() : CSimService("ssi", TriConfigs::Ssi, SsiPdus(), SsiRc::UnrecognizedPdu) {}

    std::unique_ptr<CSimServiceState> NewState(const SimServiceContext& Context) const override
    {
        return std::make_unique<CSimSsiService>(Context);
    }
};

} // namespace

const CSimService& SsiService()
{
    static const CSsiSimService Service;
    return Service;
}
