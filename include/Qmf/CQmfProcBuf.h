// A process buffer: a header and data in the heap or in named shared memory that other processes
// can open by the same name.
#pragma once

#include "Qmf/CQmfPoolObj.h"
#include "Qmf/CQmfVRefObj.h"
#include "Qmf/TQmfRef.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Named sections are POSIX shared memory. A name maps to the platform name "/" followed by the
// name with '%' written as "%25" and '/' as "%2F", so every name is valid and distinct names stay
// distinct; names whose platform form exceeds 255 characters cannot be used. A section is created
// readable and writable by the owning user only (mode 0600), and creating a name that already
// exists fails rather than attaching to the existing section. The creator removes the name when
// it lets go of its buffer; processes that opened it keep their mapping until they let go too.
class CQmfProcBuf : public CQmfPoolObj, public virtual CQmfVRefObj
{
public:
    enum MemType : uint32_t
    {
        Heap = 1,
        SharedCreated = 2, // this process created the named section
        SharedOpened = 3,  // opened an existing one
    };

    // At the start of the memory; shared with every process that opens the same name, so its
    // layout is fixed (native byte order).
    struct ProcBufHead
    {
        uint32_t Size; // data bytes that follow the header
        uint32_t Used; // data bytes in use
        char Name[32]; // NUL-terminated, at most 31 characters; empty for heap buffers
    };

    static constexpr uint32_t NoRoom = 0xFFFFFFFF;

    // Each returns null when the memory cannot be had. A heap buffer's data reads as zeros; one
    // of 64 KiB or more reuses the memory of an earlier large heap buffer when the process keeps
    // one (up to 64 MiB in all), so that buffers of large files are not faulted in afresh each
    // time.
    static TQmfRef<CQmfProcBuf> Create(uint32_t Size);
    // A heap buffer whose data the caller writes whole, so it is not zeroed first.
    static TQmfRef<CQmfProcBuf> CreateToFill(uint32_t Size);
    static TQmfRef<CQmfProcBuf> Create(const char* NameP, uint32_t Size);
    // Maps an existing named section whole; null when it is missing or its header does not fit
    // the section.
    static TQmfRef<CQmfProcBuf> Open(const char* NameP);
    // Removes a name left behind (for example by a process that died); true if it existed.
    static bool Remove(const char* NameP);

    ~CQmfProcBuf() override;

    ProcBufHead* HeadP() const { return m_HeadP; }
    uint8_t* DataP() const
    {
        return m_HeadP ? reinterpret_cast<uint8_t*>(m_HeadP) + sizeof(ProcBufHead) : nullptr;
    }
    uint32_t Size() const { return m_HeadP->Size; }
    uint32_t Used() const { return m_HeadP->Used; }
    void Used(uint32_t NewUsed); // at most Size()
    MemType Type() const { return m_MemType; }

    // Places Len bytes at the next Align-aligned address behind the used part and returns their
    // data offset, or NoRoom when they (rounded up to Align) would reach the last data byte.
    uint32_t Append(const void* NewDataP, uint32_t Len, uint32_t Align);

private:
    static TQmfRef<CQmfProcBuf> CreateHeap(uint32_t Size, bool Zero);
    CQmfProcBuf(MemType Type, ProcBufHead* HeadP, size_t MapLen, int Handle,
                std::string ShmName = std::string());

    int m_Handle;
    ProcBufHead* m_HeadP;
    MemType m_MemType;
    size_t m_MapLen;
    std::string m_ShmName; // platform name, removed by the creator
};

// A counted window on a process buffer.
class CQmfProcSeg : public CQmfPoolObj, public virtual CQmfVRefObj
{
public:
    // The window must lie inside the buffer's data.
    CQmfProcSeg(TQmfRef<CQmfProcBuf> BufP, uint32_t Off, uint32_t Size);

    uint8_t* DataP() const { return m_BufP->DataP() + m_Off; }
    uint32_t Size() const { return m_Size; }
    TQmfRef<CQmfProcBuf> BufP() const { return m_BufP; }

private:
    TQmfRef<CQmfProcBuf> m_BufP;
    uint32_t m_Off;
    uint32_t m_Size;
};
