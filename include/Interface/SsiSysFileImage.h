// A system file as it travels: its binary configuration image in a process buffer, sent as the
// out-of-line data of a put request and received as that of a file answer.
#pragma once

#include "Qmf/CQmfCfgFile.h"
#include "Qmf/CQmfProcBuf.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriOda.h"

#include <cstdint>

// The image decoded into a new file named "Test" with no header values and its own pool. A
// result code raised while decoding is returned with *FileP empty; a parse error that names a
// line propagates as CQmfParseException.
uint32_t SsiDecodeSysFile(const TQmfRef<CQmfProcBuf>& ImageP, TQmfRef<CQmfCfgFile>* FileP);

// The file encoded into a new process buffer, as out-of-line data. A null file gives 0xFFFFFFFF
// and a failed encoding its result code, with *ImageP empty.
uint32_t SsiEncodeSysFile(CQmfCfgFile* FileP, TQmfRef<CTriOda>* ImageP);
