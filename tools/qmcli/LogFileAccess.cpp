// Opening a log file by path through the ordinary-file storage.
#include "qmcli/LogFileAccess.h"

#include "qmcli/CliError.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

// Splits a log file's path into a directory, opened as storage, and a name within it, and checks
// the file itself only when asked. The constructor settles the directory and the form of the name,
// so an object that exists has open storage; Exists and CheckReadable then look at the file.
std::string Reason(int Error)
{
    return std::strerror(Error);
}

} // namespace

CLogFileAccess::CLogFileAccess(const std::string& Path) : m_Path(Path)
{
    const std::filesystem::path P(Path);
    m_Name = P.filename().string();
    // "logs/a.log" gives "logs" and "a.log"; a bare "a.log" has no parent, so the current
    // directory stands in.
    std::string Dir = P.parent_path().string();
    if (Dir.empty()) Dir = ".";
    if (!CQmfDiskFilesystem::ValidName(m_Name.c_str())) throw CCliError(Path + ": not a file name");
    struct stat St;
    if (::stat(Dir.c_str(), &St) != 0) throw CCliError(Dir + ": " + Reason(errno));
    if (!S_ISDIR(St.st_mode)) throw CCliError(Dir + ": not a directory");
    m_FsP = std::make_unique<CQmfDiskFilesystem>(Dir.c_str());
    if (!m_FsP->IsOpen()) throw CCliError(Dir + ": cannot open the directory");
}

bool CLogFileAccess::Exists() const
{
    struct stat St;
    return ::lstat(m_Path.c_str(), &St) == 0;
}

void CLogFileAccess::CheckReadable() const
{
    struct stat St;
    // lstat describes a link itself rather than its target, which is what lets the next check see
    // and refuse it.
    if (::lstat(m_Path.c_str(), &St) != 0) throw CCliError(m_Path + ": " + Reason(errno));
    if (S_ISLNK(St.st_mode))
        throw CCliError(m_Path + ": a symbolic link (log files are opened only directly)");
    if (!S_ISREG(St.st_mode)) throw CCliError(m_Path + ": not a regular file");
    if (!m_FsP->Open(m_Name.c_str(), CQmfFilesystem::ReadOnly))
        throw CCliError(m_Path + ": cannot open for reading");
}
