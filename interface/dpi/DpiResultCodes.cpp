// Name table of the provisioning code family.
#include "Interface/DpiResultCodes.h"

QMF_DEFINE_CODE_FAMILY(DpiErrorCode, DPI_ERROR_CODE_TABLE)
