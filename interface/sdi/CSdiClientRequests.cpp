// The status display requests: both forms of every row of SdiRequests.h.
#include "Interface/CSdiClient.h"

#define SDI_DEFINE_REQUEST(...)                                                                    \
    QM_IF_DEFINE_NAMED_REQUEST(SDI, CSdiClient, CSdiPdu_, CSdiRspRx_, __VA_ARGS__)

SDI_REQUESTS(SDI_DEFINE_REQUEST)
