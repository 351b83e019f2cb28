// A file as the log writer and readers see it: positioned reads and writes on a counted handle.
#pragma once

#include "Qmf/CQmfVRefObj.h"

#include <cstdint>

// Implemented by the embedding program (or by CQmfDiskFilesystem). One handle is used by one
// thread at a time; several handles on one file may be used by different threads.
class CQmfFile : public virtual CQmfVRefObj
{
public:
    // Bytes in the file; an implementation keeps it current as writes extend the file.
    uint32_t Size() const { return m_Size; }

    // Sets the position of the next Read or Write.
    virtual bool Seek(uint32_t Offset) = 0;
    // Reads up to Len bytes at the position and moves it on; returns the number read (short at
    // the end of the file or on an error).
    virtual uint32_t Read(void* BufP, uint32_t Len) = 0;
    // Writes all Len bytes at the position and moves it on; nonzero on success.
    virtual int Write(const void* BufP, uint32_t Len) = 0;
    // Hands written data on to the storage beneath.
    virtual void Flush() = 0;

protected:
    explicit CQmfFile(uint32_t Size = 0) : m_Size(Size) {}

    uint32_t m_Size;
};
