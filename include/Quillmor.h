// The whole public surface of the library: facade classes and the native layers beneath them.
#pragma once

#include "Qmf/CQmfException.h"
#include "Qmf/CQmfMitHash.h"
#include "Qmf/CQmfVRefObj.h"
#include "Qmf/QmfAssert.h"
#include "Qmf/QmfAtomic.h"
#include "Qmf/QmfCodeFamily.h"
#include "Qmf/QmfCodeTables.h"
#include "Qmf/QmfCrc.h"
#include "Qmf/QmfExp.h"
#include "Qmf/QmfMem.h"
#include "Qmf/QmfPath.h"
#include "Qmf/QmfResultCodes.h"
#include "Qmf/QmfString.h"
#include "Qmf/QmfXdr.h"
#include "Qmf/TQmfRef.h"
#include "Tavrin/QuillmorErrorCodes.h"
