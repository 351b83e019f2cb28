// The whole public surface of the library: facade classes and the native layers beneath them.
#pragma once

#include "Qmf/CBufferPool.h"
#include "Qmf/CLinSegPool.h"
#include "Qmf/CMallocPool.h"
#include "Qmf/CQmfException.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/CQmfPoolObj.h"
#include "Qmf/CQmfProcBuf.h"
#include "Qmf/CQmfVRefObj.h"
#include "Qmf/QmfAssert.h"
#include "Qmf/QmfAtomic.h"
#include "Qmf/QmfCodeFamily.h"
#include "Qmf/QmfCodeTables.h"
#include "Qmf/QmfResultCodes.h"
#include "Qmf/TQmfPoolAlloc.h"
#include "Qmf/TQmfRef.h"
#include "Tavrin/QuillmorErrorCodes.h"
