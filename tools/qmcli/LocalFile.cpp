// Whole local files read and written for the qmcli commands.
#include "qmcli/LocalFile.h"

#include "qmcli/CliError.h"
#include "qmcli/Output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>

namespace {

// Moves whole files between memory and disk, or the standard streams when the path is "-". Reading
// checks the kind of file before opening it; writing opens a descriptor, loops until the bytes are
// out and then closes it. Failures are thrown as a CCliError that FileError builds from the path
// and a reason.
CCliError FileError(const std::string& Path, const std::string& Why)
{
    return CCliError(Path + ": " + Why, {{"file", Path}});
}

} // namespace

std::string QmcliReadFile(const std::string& Path)
{
    if (Path == QmcliStdStream)
        return std::string(std::istreambuf_iterator<char>(std::cin),
                           std::istreambuf_iterator<char>());
    struct stat St;
    if (::stat(Path.c_str(), &St) != 0) throw FileError(Path, std::strerror(errno));
    // stat follows symbolic links, so a link to a regular file passes, while a directory, pipe or
    // device is refused before it is opened.
    if (!S_ISREG(St.st_mode)) throw FileError(Path, "not a regular file");
    std::ifstream File(Path, std::ios::binary);
    if (!File) throw FileError(Path, std::strerror(errno));
    return std::string(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
}

void QmcliWriteFile(const std::string& Path, std::string_view Bytes, bool Force, COutput& Out)
{
    if (Path == QmcliStdStream) {
        Out.Data(Bytes);
        return;
    }
    // Without Force, O_EXCL makes the existence check and the creation one step, so a file that
    // appears meanwhile is not overwritten.
    const int Fd =
        ::open(Path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (Force ? O_TRUNC : O_EXCL), 0644);
    if (Fd < 0)
        throw FileError(Path,
                        errno == EEXIST ? "exists (--force replaces it)" : std::strerror(errno));
    size_t Done = 0;
    while (Done < Bytes.size()) {
        const ssize_t N = ::write(Fd, Bytes.data() + Done, Bytes.size() - Done);
        if (N < 0 && errno == EINTR) continue;
        if (N < 0) {
            // close may change errno, so the write's error is kept first.
            const int Error = errno;
            ::close(Fd);
            throw FileError(Path, std::strerror(Error));
        }
        Done += size_t(N);
    }
    if (::close(Fd) != 0) throw FileError(Path, std::strerror(errno));
}
