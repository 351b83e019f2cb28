// The storage behind log files: opens, creates and removes files by name.
#pragma once

#include "Qmf/CQmfFile.h"
#include "Qmf/TQmfRef.h"

#include <cstdint>

// Implemented by the embedding program; CQmfDiskFilesystem is one implementation over ordinary
// files. A log task may keep two: a volatile one (fast, lost on restart) and a non-volatile one.
class CQmfFilesystem
{
public:
    enum FileMode : uint32_t
    {
        ReadOnly = 0,  // readers
        ReadWrite = 1, // the log writer
    };

    virtual ~CQmfFilesystem() = default;

    // Empty when the file does not exist or cannot be opened in that mode.
    virtual TQmfRef<CQmfFile> Open(const char* NameP, FileMode Mode) = 0;
    // A new file of Size bytes, open for reading and writing; empty on failure.
    virtual TQmfRef<CQmfFile> Create(const char* NameP, uint32_t Size) = 0;
    virtual bool Remove(const char* NameP) = 0;
};
