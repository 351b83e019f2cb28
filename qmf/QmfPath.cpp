// Creation of directory paths, one component at a time.
#include "Qmf/QmfPath.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {
enum class MakeResult
{
    Made,
    Exists,
    Denied,
    Failed
};

MakeResult MakeDirectory(const char* PathP)
{
    if (::mkdir(PathP, 0777) == 0) return MakeResult::Made;
    if (errno == EEXIST) {
        struct stat St;
        return ::stat(PathP, &St) == 0 && S_ISDIR(St.st_mode) ? MakeResult::Exists
                                                              : MakeResult::Failed;
    }
    return errno == EACCES ? MakeResult::Denied : MakeResult::Failed;
}
} // namespace

bool QmfCreatePath(const char* PathP)
{
    if (!PathP || !*PathP) return false;
    const size_t Len = std::strlen(PathP);
    if (Len >= QmfMaxCreatePath) return false;
    char Work[QmfMaxCreatePath];
    std::memcpy(Work, PathP, Len + 1);

    // A denied step does not end the walk (the directory may exist where it cannot be looked
    // at); only the last component decides.
    bool Denied = false;
    for (size_t i = 1; i <= Len; ++i) {
        if (i < Len && Work[i] != QmfPathSeparator) continue;
        const char Saved = Work[i];
        Work[i] = '\0';
        const MakeResult Result = MakeDirectory(Work);
        Work[i] = Saved;
        if (Result == MakeResult::Failed) return false;
        Denied = Result == MakeResult::Denied;
    }
    return !Denied;
}

void QmfTerminatePath(char* DirP)
{
    if (!DirP || !*DirP) return;
    const size_t Len = std::strlen(DirP);
    if (DirP[Len - 1] == QmfPathSeparator) return;
    DirP[Len] = QmfPathSeparator;
    DirP[Len + 1] = '\0';
}
