// Log storage over ordinary files in one directory, for programs that need no storage of their
// own.
#pragma once

#include "Qmf/CQmfFilesystem.h"

#include <string>

// File names are single names inside the root directory: a name that is empty, contains '/',
// is "." or "..", or is longer than 255 characters is refused, and symbolic links are not
// followed, so no name reaches outside the root. Files are created readable and writable by
// the owner only (0600); only regular files are opened. Writes go straight to the operating
// system, so readers in other processes see them at once; with SyncOnFlush, Flush() also waits
// until the data is on the device.
class CQmfDiskFilesystem : public CQmfFilesystem
{
public:
    // Creates the root directory (and its parents) when missing.
    explicit CQmfDiskFilesystem(const char* RootP, bool SyncOnFlush = false);
    ~CQmfDiskFilesystem() override;
    CQmfDiskFilesystem(const CQmfDiskFilesystem&) = delete;
    CQmfDiskFilesystem& operator=(const CQmfDiskFilesystem&) = delete;

    TQmfRef<CQmfFile> Open(const char* NameP, FileMode Mode) override;
    TQmfRef<CQmfFile> Create(const char* NameP, uint32_t Size) override;
    bool Remove(const char* NameP) override;

    // The root directory could be opened.
    bool IsOpen() const { return m_DirFd >= 0; }
    const std::string& Root() const { return m_Root; }
    // The name may be used inside the root.
    static bool ValidName(const char* NameP);

private:
    TQmfRef<CQmfFile> Adopt(int Fd);

    std::string m_Root;
    int m_DirFd = -1;
    bool m_SyncOnFlush;
};
