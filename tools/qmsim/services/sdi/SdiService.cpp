// The status display interface in the simulator: pages of its own figures and files of its own
// lines (CSimSdiService); identifiers the interface does not know are answered with the general
// response carrying UnrecognizedPdu.
#include "qmsim/CSimService.h"

#include "Interface/SdiPdu.h"
#include "Interface/SdiResultCodes.h"
#include "qmsim/services/sdi/CSimSdiService.h"

namespace {

// The interface's table, but with identifiers it does not know kept in a sink, so that they are
// answered: its clients read them into the trash instead.
const CIfPduSet& Served()
{
    static const CIfPduSet Set = SdiPdus().WithPolicy(IfSinkUnknown);
    return Set;
}

class CSdiSimService : public CSimService
{
public:
    CSdiSimService() : CSimService("sdi", TriConfigs::Sdi, Served(), SdiRc::UnrecognizedPdu) {}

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
