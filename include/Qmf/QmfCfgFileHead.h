// QmfCfgFileHead and the free functions on configuration images: header reading, data version
// rewriting, and the strict name check.
#pragma once

#include "Qmf/TQmfRef.h"

#include <cstdint>

class CQmfProcBuf;

struct QmfCfgFileHead
{
    char Name[64];
    uint32_t Version;
    uint32_t License;
    uint32_t NameCount;
    // Nodes other than the root.
    uint32_t NodeCount;
    uint32_t ValueCount;
    uint32_t MinWriteGroup;
    uint32_t MinReadGroup;
    uint32_t DataVersion;
};

// Fill HeadP from the image header; with GetName the file's name (at most 63 characters) is
// looked up in the name table, otherwise Name is empty. Throw CQmfParseException for a missing
// file or a malformed image.
void QmfCfgGetHead(const char* FileNameP, QmfCfgFileHead* HeadP, bool GetName);
void QmfCfgGetHead(const TQmfRef<CQmfProcBuf>& BufP, QmfCfgFileHead* HeadP, bool GetName);

// True for a non-empty name of ASCII letters, digits and '_' only.
bool QmfCfgValidName(const char* NameP);

// Rewrites the data version of the image held in BinFileBufP; false when it holds no image.
bool QmfCfgSetDataVer(const TQmfRef<CQmfProcBuf>& BinFileBufP, uint32_t DataVersion);
