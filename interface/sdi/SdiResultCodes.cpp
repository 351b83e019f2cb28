// Name table of the status display code family.
#include "Interface/SdiResultCodes.h"

QMF_DEFINE_CODE_FAMILY(SdiErrorCode, SDI_ERROR_CODE_TABLE)
