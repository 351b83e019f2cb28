// The default behaviour of a simulated interface, and the list of the services.
#include "qmsim/CSimService.h"

#include "qmsim/SimServiceList.h"

#include <strings.h>

#include <stdexcept>

// Gives an interface what it falls back on when it overrides nothing (no request answered, no
// commands, no state), and keeps the one list of services that the lookup by name and the joined
// names both walk.
bool CSimService::Answer(CKitSession&, CTriPdu&, CTriRspTx&) const
{
    return false;
}

std::string CSimServiceState::Control(CQmfCfgNode&)
{
    throw std::runtime_error("the interface takes no commands");
}

std::unique_ptr<CSimServiceState> CSimService::NewState(const SimServiceContext&) const
{
    return nullptr;
}

const std::vector<const CSimService*>& SimServices()
{
    // Built on the first call and shared by all later ones; it holds pointers to the objects the
    // Get functions refer to and does not own them.
    static const std::vector<const CSimService*> List = [] {
        std::vector<const CSimService*> Services;
        for (const CSimService& (*Get)() : QMSIM_SERVICE_LIST)
            Services.push_back(&Get());
        return Services;
    }();
    return List;
}

const CSimService* SimServiceNamed(const std::string& Name)
{
    for (const CSimService* ServiceP : SimServices())
        if (strcasecmp(ServiceP->NameP(), Name.c_str()) == 0) return ServiceP;
    return nullptr;
}

std::string SimServiceNames(const char* SeparatorP)
{
    std::string Names;
    // The separator goes in only once Names has text: A and B with ", " give "A, B".
    for (const CSimService* ServiceP : SimServices())
        Names += (Names.empty() ? "" : SeparatorP) + std::string(ServiceP->NameP());
    return Names;
}
