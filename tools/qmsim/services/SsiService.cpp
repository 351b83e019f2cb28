// The system status interface in the simulator: logins are served, and every request is
// answered with the general response carrying UnsupportedRequest.
#include "qmsim/CSimService.h"

namespace {

// The interface's general response and its code for a request it does not support.
constexpr uint32_t SsiRspGeneral = 0x4082;
constexpr uint32_t SsiUnsupportedRequest = 0x4120001d;

} // namespace

const CSimService& SsiService()
{
    static const CSimService Service("ssi", TriConfigs::Ssi, SsiRspGeneral, SsiUnsupportedRequest);
    return Service;
}
