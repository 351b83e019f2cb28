// Log storage over ordinary files: a directory file system and its file handles.
#include "Qmf/CQmfDiskFilesystem.h"

#include "Qmf/QmfPath.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps log files in one directory and hands them out as reference-counted file objects. Open and
// Create check the bare name, open it relative to the directory descriptor and pass the result to
// Adopt, which accepts regular files only. The file object then owns the descriptor and does its
// I/O at a 32-bit position of its own. Without a directory descriptor each request is refused.
constexpr size_t MaxNameLen = 255;
// A symbolic link as the last component fails to open, and a FIFO cannot block the call before
// Adopt rejects it.
constexpr int OpenFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;

// Positioned reads and writes on one descriptor; Seek only moves the position kept here.
class CQmfDiskFile : public CQmfFile
{
public:
    // Takes over Fd, which the destructor closes.
    CQmfDiskFile(int Fd, uint32_t Size, bool SyncOnFlush)
        : CQmfFile(Size), m_Fd(Fd), m_SyncOnFlush(SyncOnFlush)
    {
    }
    ~CQmfDiskFile() override { ::close(m_Fd); }

    bool Seek(uint32_t Offset) override
    {
        m_Offset = Offset;
        return true;
    }

    uint32_t Read(void* BufP, uint32_t Len) override
    {
        uint32_t Done = 0;
        // pread may deliver less than asked, so the loop goes on until Len, end of file or an
        // error; the caller sees the last two as a short count.
        while (Done < Len) {
            const ssize_t n =
                ::pread(m_Fd, static_cast<char*>(BufP) + Done, Len - Done, off_t(m_Offset) + Done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            Done += static_cast<uint32_t>(n);
        }
        m_Offset += Done;
        return Done;
    }

    int Write(const void* BufP, uint32_t Len) override
    {
        // Offsets stay within 32 bits: at 4294967290 a write of 10 bytes would end at 4294967300
        // and is refused before anything is written.
        if (uint64_t(m_Offset) + Len > UINT32_MAX) return 0;
        uint32_t Done = 0;
        while (Done < Len) {
            const ssize_t n = ::pwrite(m_Fd, static_cast<const char*>(BufP) + Done, Len - Done,
                                       off_t(m_Offset) + Done);
            if (n < 0 && errno == EINTR) continue;
            // Position and known size stay as they were, though earlier rounds may have written
            // bytes.
            if (n <= 0) return 0;
            Done += static_cast<uint32_t>(n);
        }
        m_Offset += Len;
        if (m_Offset > m_Size) m_Size = m_Offset;
        return 1;
    }

    void Flush() override
    {
        if (m_SyncOnFlush) ::fdatasync(m_Fd);
    }

    bool Resize(uint32_t Size, mode_t Mode)
    {
        // The mode is narrowed before the size is set; bytes gained by growing read as zero.
        if (::fchmod(m_Fd, Mode) != 0 || ::ftruncate(m_Fd, off_t(Size)) != 0) return false;
        m_Size = Size;
        return true;
    }

private:
    int m_Fd;
    uint32_t m_Offset = 0;
    bool m_SyncOnFlush;
};

} // namespace

CQmfDiskFilesystem::CQmfDiskFilesystem(const char* RootP, bool SyncOnFlush)
    : m_Root(RootP ? RootP : ""), m_SyncOnFlush(SyncOnFlush)
{
    if (m_Root.empty()) return;
    QmfCreatePath(m_Root.c_str());
    // A failed open leaves -1, which Open, Create and Remove test for.
    m_DirFd = ::open(m_Root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

CQmfDiskFilesystem::~CQmfDiskFilesystem()
{
    if (m_DirFd >= 0) ::close(m_DirFd);
}

bool CQmfDiskFilesystem::ValidName(const char* NameP)
{
    if (!NameP || !*NameP || std::strchr(NameP, '/')) return false;
    if (std::strcmp(NameP, ".") == 0 || std::strcmp(NameP, "..") == 0) return false;
    // The scan stops after 256 characters: 255 pass, 256 do not.
    return ::strnlen(NameP, MaxNameLen + 1) <= MaxNameLen;
}

TQmfRef<CQmfFile> CQmfDiskFilesystem::Adopt(int Fd)
{
    struct stat St;
    if (Fd < 0) return {};
    if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode)) {
        ::close(Fd);
        return {};
    }
    // A larger file is reported as 4294967295 bytes, the most the size field holds.
    const auto Size = St.st_size > off_t(UINT32_MAX) ? UINT32_MAX : uint32_t(St.st_size);
    return TQmfRef<CQmfFile>(new CQmfDiskFile(Fd, Size, m_SyncOnFlush));
}

TQmfRef<CQmfFile> CQmfDiskFilesystem::Open(const char* NameP, FileMode Mode)
{
    if (m_DirFd < 0 || !ValidName(NameP) || (Mode != ReadOnly && Mode != ReadWrite)) return {};
    const int Access = Mode == ReadWrite ? O_RDWR : O_RDONLY;
    return Adopt(::openat(m_DirFd, NameP, Access | OpenFlags));
}

TQmfRef<CQmfFile> CQmfDiskFilesystem::Create(const char* NameP, uint32_t Size)
{
    if (m_DirFd < 0 || !ValidName(NameP)) return {};
    TQmfRef<CQmfFile> FileP =
        Adopt(::openat(m_DirFd, NameP, O_RDWR | O_CREAT | O_TRUNC | OpenFlags, 0600));
    if (!FileP) return {};
    // The cast holds because Adopt creates no other class.
    auto* DiskP = static_cast<CQmfDiskFile*>(FileP.Get());
    // An existing file keeps its mode through O_CREAT; a log file is the owner's alone.
    if (!DiskP->Resize(Size, 0600)) return {};
    return FileP;
}

bool CQmfDiskFilesystem::Remove(const char* NameP)
{
    return m_DirFd >= 0 && ValidName(NameP) && ::unlinkat(m_DirFd, NameP, 0) == 0;
}
