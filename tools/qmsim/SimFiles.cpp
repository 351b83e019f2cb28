// Reading and atomically writing the simulator's files, and making its directories.
#include "qmsim/SimFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace {

// Reads exactly Len bytes; false at an early end or an error.
bool ReadAll(int Fd, uint8_t* DataP, size_t Len)
{
    // One read may return fewer bytes than asked, so the pointer moves on and Len counts down
    // until nothing is left: for 10 bytes, a read of 6 is followed by a request for the other 4. A
    // Len of 0 succeeds without a read.
    while (Len != 0) {
        const ssize_t N = ::read(Fd, DataP, Len);
        // A signal came in before a byte was read; nothing has advanced, so the same request is
        // made again.
        if (N < 0 && errno == EINTR) continue;
        // A result of 0 is the end of the file. As the callers ask for no more than fstat
        // reported, it means the file got shorter in the meantime.
        if (N <= 0) return false;
        DataP += N;
        Len -= size_t(N);
    }
    return true;
}

// Writes exactly Len bytes, going on after a short write from the first byte not yet taken. On
// false, part of the data may already be in the file, so the callers write to a file that is not
// yet under its final name.
bool WriteAll(int Fd, const uint8_t* DataP, size_t Len)
{
    while (Len != 0) {
        const ssize_t N = ::write(Fd, DataP, Len);
        if (N < 0 && errno == EINTR) continue;
        if (N <= 0) return false;
        DataP += N;
        Len -= size_t(N);
    }
    return true;
}

// Opens Path for reading and gives its size; a missing file, a link or anything but a regular
// file is refused.
SimRead Open(const std::string& Path, uint32_t MaxSize, int* FdP, size_t* SizeP)
{
    // O_NOFOLLOW makes a link at the last part of the path fail here, which gives Failed.
    // O_NONBLOCK keeps the open of a pipe without a writer from waiting; the type check below then
    // refuses it.
    const int Fd = ::open(Path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (Fd < 0) return errno == ENOENT ? SimRead::Missing : SimRead::Failed;
    struct stat St;
    // The open descriptor is examined, not the path, so the file checked is the one read even if
    // the name is replaced in between.
    if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode)) {
        ::close(Fd);
        return SimRead::Failed;
    }
    if (uint64_t(St.st_size) > MaxSize) {
        ::close(Fd);
        return SimRead::TooLarge;
    }
    *FdP = Fd;
    *SizeP = size_t(St.st_size);
    return SimRead::Ok;
}

} // namespace

SimRead SimReadFile(const std::string& Path, uint32_t MaxSize, TQmfRef<CQmfProcBuf>* BufP,
                    uint32_t MaxRead, size_t* FileSizeP)
{
    *BufP = nullptr;
    int Fd = -1;
    size_t Size = 0;
    const SimRead Opened = Open(Path, MaxSize, &Fd, &Size);
    if (Opened != SimRead::Ok) return Opened;
    // The whole length is reported before it is cut to MaxRead: a file of 5000 bytes with a
    // MaxRead of 100 gives 5000 here and a buffer of 100. MaxSize has already been tested against
    // the 5000.
    if (FileSizeP) *FileSizeP = Size;
    Size = std::min<size_t>(Size, MaxRead);
    TQmfRef<CQmfProcBuf> NewP = CQmfProcBuf::Create(uint32_t(Size));
    const bool Ok = NewP && ReadAll(Fd, NewP->DataP(), Size);
    ::close(Fd);
    if (!Ok) return SimRead::Failed;
    *BufP = NewP;
    return SimRead::Ok;
}

SimRead SimReadFile(const std::string& Path, uint32_t MaxSize, std::string* TextP)
{
    TextP->clear();
    int Fd = -1;
    size_t Size = 0;
    const SimRead Opened = Open(Path, MaxSize, &Fd, &Size);
    if (Opened != SimRead::Ok) return Opened;
    TextP->resize(Size);
    const bool Ok = ReadAll(Fd, reinterpret_cast<uint8_t*>(TextP->data()), Size);
    ::close(Fd);
    if (!Ok) TextP->clear();
    return Ok ? SimRead::Ok : SimRead::Failed;
}

bool SimWriteFile(const std::string& Path, const void* DataP, size_t Len)
{
    // mkostemp replaces the X's in place, so it needs a writable array ending in a NUL. The name
    // extends Path, which puts the new file in the same directory and so lets rename work within
    // one file system.
    std::vector<char> Temp(Path.begin(), Path.end());
    const std::string Suffix = ".tmp-XXXXXX";
    Temp.insert(Temp.end(), Suffix.begin(), Suffix.end());
    Temp.push_back('\0');
    const int Fd = ::mkostemp(Temp.data(), O_CLOEXEC);
    if (Fd < 0) return false;
    // The data is synced before the rename, so that Path does not come to name a file whose
    // contents have not reached the disk.
    bool Ok = ::fchmod(Fd, 0600) == 0 && WriteAll(Fd, static_cast<const uint8_t*>(DataP), Len) &&
              ::fsync(Fd) == 0;
    // close stands before Ok so that it runs even after a failed step; the other way round, the
    // descriptor would leak. Its own error counts as a failed write.
    Ok = ::close(Fd) == 0 && Ok;
    Ok = Ok && ::rename(Temp.data(), Path.c_str()) == 0;
    if (!Ok) ::unlink(Temp.data());
    return Ok;
}

bool SimReplaceFile(const std::string& Path, const std::string& SparePath, const void* DataP,
                    size_t Len)
{
    // There is no O_TRUNC, since emptying the spare would give up the pages that are to be
    // rewritten. The mode given here applies just to a newly made file, hence the fchmod that
    // follows.
    const int Fd = ::open(SparePath.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (Fd < 0) return false;
    // ftruncate cuts off what a longer spare had past the new data: 600 bytes written over a spare
    // of 900 leave a file of 600.
    bool Ok = ::fchmod(Fd, 0600) == 0 && WriteAll(Fd, static_cast<const uint8_t*>(DataP), Len) &&
              ::ftruncate(Fd, off_t(Len)) == 0 && ::fsync(Fd) == 0;
    Ok = ::close(Fd) == 0 && Ok;
    if (!Ok) return false;
    if (::renameat2(AT_FDCWD, SparePath.c_str(), AT_FDCWD, Path.c_str(), RENAME_EXCHANGE) == 0)
        return true;
    return ::rename(SparePath.c_str(), Path.c_str()) == 0;
}

bool SimStamp::operator==(const SimStamp& Other) const
{
    return Device == Other.Device && Inode == Other.Inode && Size == Other.Size &&
           ModifiedNsec == Other.ModifiedNsec && ChangedNsec == Other.ChangedNsec;
}

bool SimStampOf(const std::string& Path, SimStamp* StampP)
{
    struct stat St;
    if (::lstat(Path.c_str(), &St) != 0) return false;
    StampP->Device = uint64_t(St.st_dev);
    StampP->Inode = uint64_t(St.st_ino);
    StampP->Size = uint64_t(St.st_size);
    // The seconds are widened to 64 bits before the multiplication; 2 s and 5 ns become
    // 2000000005.
    StampP->ModifiedNsec = int64_t(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec;
    StampP->ChangedNsec = int64_t(St.st_ctim.tv_sec) * 1000000000 + St.st_ctim.tv_nsec;
    return true;
}

bool SimIsFile(const std::string& Path)
{
    struct stat St;
    return ::lstat(Path.c_str(), &St) == 0 && S_ISREG(St.st_mode);
}

bool SimExists(const std::string& Path)
{
    struct stat St;
    return ::lstat(Path.c_str(), &St) == 0;
}

std::string SimDefaultDataDir()
{
    // A relative XDG_DATA_HOME is passed over as if unset, and so is an empty one.
    const char* XdgP = std::getenv("XDG_DATA_HOME");
    if (XdgP && *XdgP == '/') return std::string(XdgP) + "/qmsim";
    const char* HomeP = std::getenv("HOME");
    return std::string(HomeP && *HomeP ? HomeP : ".") + "/.local/share/qmsim";
}

void SimMakeDirectory(const std::string& Dir)
{
    std::string Path;
    // The search starts one past the last slash, so a leading slash yields no empty path: "/a/b"
    // gives "/a", then the whole of "/a/b" when find returns npos, which also ends the loop.
    for (size_t Pos = 0; Pos != std::string::npos;) {
        Pos = Dir.find('/', Pos + 1);
        Path = Dir.substr(0, Pos);
        if (Path.empty() || SimExists(Path)) continue;
        // If mkdir fails but the path is there now, someone else made it in between, which is just
        // as good.
        if (::mkdir(Path.c_str(), 0700) != 0 && !SimExists(Path))
            throw std::runtime_error(Path + ": cannot be created");
    }
    struct stat St;
    // The loop accepts whatever already exists, so a plain file at Dir is caught here. stat
    // follows links, so a link to a directory will do.
    if (::stat(Dir.c_str(), &St) != 0 || !S_ISDIR(St.st_mode))
        throw std::runtime_error(Dir + ": not a directory");
}
