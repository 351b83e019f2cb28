// The status display interface in the simulator: pages of its own figures and files of its own
// lines (CSimSdiService).
#include "qmsim/CSimService.h"

#include "Interface/SdiPdu.h"
#include "Interface/SdiResultCodes.h"
#include "qmsim/services/sdi/CSimSdiService.h"

namespace {

class CSdiSimService : public CSimService
{
public:
    CSdiSimService() : CSimService("sdi", TriConfigs::Sdi, SdiPdus(), SdiRc::UnrecognizedPdu) {}

    std::unique_ptr<CSimServiceState> NewState(const SimServiceContext& Context) const override
    {
        return std::make_unique<CSimSdiService>(Context);
    }
};

} // namespace

const CSimService& SdiService()
{
    static const CSdiSimService Service;
    return Service;
}
