// Name table of the messaging code family.
#include "Interface/CmiResultCodes.h"

QMF_DEFINE_CODE_FAMILY(CmiErrorCode, CMI_ERROR_CODE_TABLE)
