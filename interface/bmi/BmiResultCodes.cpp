// Name table of the billing data server code family.
#include "Interface/BmiResultCodes.h"

QMF_DEFINE_CODE_FAMILY(BmiErrorCode, BMI_ERROR_CODE_TABLE)
