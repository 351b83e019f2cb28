// The system files the simulator describes itself with on first start: "system" (its one
// computer and the modules on it) and "computers" (each computer's address and modules).
#pragma once

#include "Qmf/CQmfProcBuf.h"
#include "Qmf/TQmfRef.h"

#include <string>

// node computers { node computer[1] { string Name; bool Master; node Primary { u32 Esn=1; }
// node Redundant { u32 Esn=2; } } } and node modules { node module[N] { string type; u32
// computer=1; } } for every module of the port table.
TQmfRef<CQmfProcBuf> SimSystemFileImage(const std::string& Address);
// node Computer[1] and Computer[2] (primary and redundant, both on Address) { string Url;
// u32 ModuleMask; }.
TQmfRef<CQmfProcBuf> SimComputersFileImage(const std::string& Address);
