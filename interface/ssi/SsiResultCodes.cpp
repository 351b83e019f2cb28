// Name table of the system status code family.
#include "Interface/SsiResultCodes.h"

QMF_DEFINE_CODE_FAMILY(SsiErrorCode, SSI_ERROR_CODE_TABLE)
