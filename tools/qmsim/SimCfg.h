// Reading the simulator's own configuration files (accounts, faults) in the library's text form,
// with messages that name the file and the line.
#pragma once

#include "Qmf/CQmfCfgFile.h"
#include "Qmf/CQmfCfgNode.h"
#include "Qmf/TQmfRef.h"

#include <cstdint>
#include <string>

// The file at Path (text or image); throws std::runtime_error "Path:Line: why" when it cannot
// be read.
TQmfRef<CQmfCfgFile> SimReadCfg(const std::string& Path);
// "Path:Line" for an element's line, counted from 1 as editors show it.
std::string SimCfgWhere(const std::string& Path, uint32_t LineNum);
// The string value Name of the node, or empty when missing or not a string.
std::string SimCfgString(CQmfCfgNode& Node, const char* NameP);
