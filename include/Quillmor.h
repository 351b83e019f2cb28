// The whole public surface of the library: facade classes and the native layers beneath them.
#pragma once

#include "Qmf/CParser.h"
#include "Qmf/CQmfException.h"
#include "Qmf/CQmfParseException.h"
#include "Qmf/CQmfVRefObj.h"
#include "Qmf/QmfAssert.h"
#include "Qmf/QmfAtomic.h"
#include "Qmf/QmfCodeFamily.h"
#include "Qmf/QmfCodeTables.h"
#include "Qmf/QmfResultCodes.h"
#include "Qmf/TQmfRef.h"
#include "Tavrin/GeneralException.h"
#include "Tavrin/PlatformExceptions.h"
#include "Tavrin/QuillmorErrorCodes.h"
#include "Tavrin/QuillmorException.h"
#include "Tavrin/StringArg.h"
