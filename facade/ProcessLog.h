// The process log as the native layers see it (not installed): a log sink that hands each line
// to QuillmorLog's handler.
#pragma once

#include "Qmf/CQmfLogSink.h"
#include "Qmf/TQmfRef.h"

namespace Tavrin::QuillmorDotNet {

// One sink for the process, made on first use and never destroyed (the transport may log
// through it until the process ends).
TQmfRef<CQmfLogSink> ProcessLogSink();

} // namespace Tavrin::QuillmorDotNet
