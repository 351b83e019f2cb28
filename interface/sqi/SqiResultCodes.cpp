// Name table of the queue statistics code family.
#include "Interface/SqiResultCodes.h"

QMF_DEFINE_CODE_FAMILY(SqiErrorCode, SQI_ERROR_CODE_TABLE)
