// Process buffers in the heap or in POSIX named shared memory, and windows on them.
#include "Qmf/CQmfProcBuf.h"

#include "Qmf/QmfAssert.h"
#include "Qmf/QmfString.h"
#include "qmf/QmfBigBlocks.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <new>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

// Provides buffers made of a fixed header followed by data, either in a heap block or in a named
// shared memory section that other processes can open. The creating and opening functions return
// an empty reference on failure, after undoing the steps already taken. Once an object exists, its
// destructor releases the memory according to m_MemType. Append fills a buffer piece by piece, and
// CQmfProcSeg is a window that keeps its buffer alive.
static_assert(sizeof(CQmfProcBuf::ProcBufHead) == 40, "process buffer header layout is fixed");

namespace {

constexpr size_t HeadSize = sizeof(CQmfProcBuf::ProcBufHead);

// The platform name of a section, or empty when the name cannot be used.
std::string PlatformName(const char* NameP)
{
    if (!NameP || !*NameP) return std::string();
    std::string Out = "/";
    for (const char* P = NameP; *P; ++P) {
        // The percent sign is escaped too, so that different names stay different: "a/b" becomes
        // "/a%2Fb", while "a%2Fb" becomes "/a%252Fb".
        if (*P == '%')
            Out += "%25";
        else if (*P == '/')
            Out += "%2F";
        else
            Out += *P;
    }
    // The limit applies to the finished name, with the leading slash and the escapes counted.
    return Out.size() <= NAME_MAX ? Out : std::string();
}

} // namespace

CQmfProcBuf::CQmfProcBuf(MemType Type, ProcBufHead* HeadP, size_t MapLen, int Handle,
                         std::string ShmName)
    : m_Handle(Handle), m_HeadP(HeadP), m_MemType(Type), m_MapLen(MapLen),
      m_ShmName(std::move(ShmName))
{
}

CQmfProcBuf::~CQmfProcBuf()
{
    switch (m_MemType) {
    case Heap:
        QmfBigRelease(m_HeadP, m_MapLen);
        break;
    case SharedCreated:
        // The creator takes the name away with it. Processes that have the section mapped keep
        // their memory, but the name can no longer be opened.
        shm_unlink(m_ShmName.c_str());
        munmap(m_HeadP, m_MapLen);
        close(m_Handle);
        break;
    case SharedOpened:
        munmap(m_HeadP, m_MapLen);
        close(m_Handle);
        break;
    default:
        QMF_ASSERT(!"unknown process buffer type");
    }
}

// A heap buffer's map length is the length of its block, which may be longer than it needs.
TQmfRef<CQmfProcBuf> CQmfProcBuf::Create(uint32_t Size)
{
    return CreateHeap(Size, true);
}

// The memory is not asked to be zeroed, so the caller must write the data before reading it.
TQmfRef<CQmfProcBuf> CQmfProcBuf::CreateToFill(uint32_t Size)
{
    return CreateHeap(Size, false);
}

TQmfRef<CQmfProcBuf> CQmfProcBuf::CreateHeap(uint32_t Size, bool Zero)
{
    size_t Cap = 0;
    auto* HeadP = static_cast<ProcBufHead*>(QmfBigAlloc(HeadSize + Size, &Cap, Zero));
    if (!HeadP) return TQmfRef<CQmfProcBuf>();
    HeadP->Size = Size;
    // A new buffer counts as full; Used has to be lowered before Append finds room.
    HeadP->Used = Size;
    HeadP->Name[0] = '\0';
    try {
        return TQmfRef<CQmfProcBuf>(new CQmfProcBuf(Heap, HeadP, Cap, -1));
    } catch (const std::bad_alloc&) {
        // No object owns the block yet, so it is released here.
        QmfBigRelease(HeadP, Cap);
        return TQmfRef<CQmfProcBuf>();
    }
}

TQmfRef<CQmfProcBuf> CQmfProcBuf::Create(const char* NameP, uint32_t Size)
{
    std::string Name = PlatformName(NameP);
    if (Name.empty()) return TQmfRef<CQmfProcBuf>();
    // O_EXCL makes this fail when the name exists, so an existing section is never taken over or
    // resized.
    int Handle = shm_open(Name.c_str(), O_RDWR | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
    if (Handle < 0) return TQmfRef<CQmfProcBuf>();
    size_t Length = HeadSize + Size;
    void* MapP = MAP_FAILED;
    // The umask may only take bits away; make sure the owner can read and write, nobody else.
    if (fchmod(Handle, S_IRUSR | S_IWUSR) == 0 && ftruncate(Handle, off_t(Length)) == 0)
        MapP = mmap(nullptr, Length, PROT_READ | PROT_WRITE, MAP_SHARED, Handle, 0);
    if (MapP == MAP_FAILED) {
        close(Handle);
        shm_unlink(Name.c_str());
        return TQmfRef<CQmfProcBuf>();
    }
    // A new section reads as zeros; only the header is written.
    auto* HeadP = static_cast<ProcBufHead*>(MapP);
    HeadP->Size = Size;
    HeadP->Used = Size;
    QmfStrNCpy(HeadP->Name, NameP, sizeof HeadP->Name);
    try {
        return TQmfRef<CQmfProcBuf>(new CQmfProcBuf(SharedCreated, HeadP, Length, Handle, Name));
    } catch (const std::bad_alloc&) {
        munmap(MapP, Length);
        close(Handle);
        shm_unlink(Name.c_str());
        return TQmfRef<CQmfProcBuf>();
    }
}

TQmfRef<CQmfProcBuf> CQmfProcBuf::Open(const char* NameP)
{
    std::string Name = PlatformName(NameP);
    if (Name.empty()) return TQmfRef<CQmfProcBuf>();
    int Handle = shm_open(Name.c_str(), O_RDWR, 0);
    if (Handle < 0) return TQmfRef<CQmfProcBuf>();
    struct stat Info;
    void* MapP = MAP_FAILED;
    size_t Length = 0;
    // A section shorter than the header is refused before mapping, which also keeps Length -
    // HeadSize below from wrapping.
    if (fstat(Handle, &Info) == 0 && Info.st_size >= off_t(HeadSize)) {
        Length = size_t(Info.st_size);
        MapP = mmap(nullptr, Length, PROT_READ | PROT_WRITE, MAP_SHARED, Handle, 0);
    }
    if (MapP == MAP_FAILED) {
        close(Handle);
        return TQmfRef<CQmfProcBuf>();
    }
    // The header comes from another process: it must describe memory inside the section.
    auto* HeadP = static_cast<ProcBufHead*>(MapP);
    if (HeadP->Size > Length - HeadSize || HeadP->Used > HeadP->Size) {
        munmap(MapP, Length);
        close(Handle);
        return TQmfRef<CQmfProcBuf>();
    }
    try {
        // No name is passed on, as an opener only unmaps and closes and leaves the name to its
        // creator.
        return TQmfRef<CQmfProcBuf>(new CQmfProcBuf(SharedOpened, HeadP, Length, Handle));
    } catch (const std::bad_alloc&) {
        munmap(MapP, Length);
        close(Handle);
        return TQmfRef<CQmfProcBuf>();
    }
}

bool CQmfProcBuf::Remove(const char* NameP)
{
    std::string Name = PlatformName(NameP);
    return !Name.empty() && shm_unlink(Name.c_str()) == 0;
}

void CQmfProcBuf::Used(uint32_t NewUsed)
{
    QMF_ASSERT(NewUsed <= Size());
    m_HeadP->Used = NewUsed;
}

// Copies Len bytes to the next aligned place and returns their offset, or NoRoom with the buffer
// unchanged. An Align of 0 means 1.
uint32_t CQmfProcBuf::Append(const void* NewDataP, uint32_t Len, uint32_t Align)
{
    if (Align == 0) Align = 1;
    // The sums are done in 64 bits so that large 32-bit lengths cannot wrap past the room check.
    uint64_t Size = m_HeadP->Size;
    uint64_t Used = m_HeadP->Used;
    if (Used > Size) return NoRoom;
    uintptr_t Data = reinterpret_cast<uintptr_t>(DataP());
    // The address is aligned, not the offset. With Data 1000, Used 5 and Align 16, the next
    // boundary is 1008, so Dst is 8; 10 bytes are padded to 16 and Used becomes 24.
    uint64_t Dst = ((Data + Used + Align - 1) / Align) * Align - Data;
    uint64_t Padded = ((uint64_t(Len) + Align - 1) / Align) * Align;
    // At least one byte stays free, so the example needs a Size of 25. For Size 0 the subtraction
    // wraps, hence the separate test.
    if (Dst + Padded > Size - 1 || Size == 0) return NoRoom;
    std::memcpy(DataP() + Dst, NewDataP, Len);
    m_HeadP->Used = uint32_t(Dst + Padded);
    return uint32_t(Dst);
}

CQmfProcSeg::CQmfProcSeg(TQmfRef<CQmfProcBuf> BufP, uint32_t Off, uint32_t Size)
    : m_BufP(BufP), m_Off(Off), m_Size(Size)
{
    // The sum is widened because Off 0xFFFFFFFF plus Size 1 would wrap to 0 in 32 bits and pass.
    QMF_ASSERT(m_BufP && uint64_t(Off) + Size <= m_BufP->Size());
}
