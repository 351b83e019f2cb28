// The default behaviour of a simulated interface, and the list of the services.
#include "qmsim/CSimService.h"

#include "Qmf/CQmfGenericPdu.h"
#include "ZerER/TriStart.h"
#include "qmsim/SimServiceList.h"

namespace {

// Lifetime of a general response, in transport ticks.
constexpr uint32_t ResponseLifetime = 10;

} // namespace

TQmfRef<CTriPdu> CSimService::NewPdu(CQmfPool*, uint32_t, uint32_t, uint32_t) const
{
    return TQmfRef<CTriPdu>();
}

bool CSimService::Answer(CSimSession&, CTriPdu&, CTriRspTx&) const
{
    return false;
}

std::unique_ptr<CSimServiceState> CSimService::NewState(const SimServiceContext&) const
{
    return nullptr;
}

TQmfRef<CTriPdu> CSimService::GeneralResponse(CQmfPool* PoolP, uint32_t Result) const
{
    return TQmfRef<CTriPdu>(new (PoolP) CQmfPdu_1Value(
        m_GeneralRspID, Tri_CurrentTime() + ResponseLifetime, Result, DummyArg{}));
}

const std::vector<const CSimService*>& SimServices()
{
    static const std::vector<const CSimService*> List = [] {
        std::vector<const CSimService*> Services;
        for (const CSimService& (*Get)() : QMSIM_SERVICE_LIST)
            Services.push_back(&Get());
        return Services;
    }();
    return List;
}
