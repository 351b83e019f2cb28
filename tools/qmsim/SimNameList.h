// The names a directory request is answered with, as the out-of-line data of a string list
// (CQmfStringList): the status display's pages and files, the queue statistics' files.
#pragma once

#include "Qmf/CQmfPool.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriOda.h"

#include <string>
#include <vector>

// Throws std::bad_alloc when the pool refuses.
TQmfRef<CTriOda> SimNameList(const std::vector<std::string>& Names, CQmfPool* PoolP);
