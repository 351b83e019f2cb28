// Access to one log file named by a path: its directory as ordinary-file storage, the file's
// name in it, and a reader that keeps the records it is given.
#pragma once

#include "Qmf/CQmfDiskFilesystem.h"
#include "Qmf/CQmfLogFileReader.h"

#include <memory>
#include <string>
#include <vector>

struct QmcliLogRecord
{
    uint32_t SeqN;
    QmfLogRow Row;
};

class CKeepingLogReader : public CQmfLogFileReader
{
public:
    using CQmfLogFileReader::CQmfLogFileReader;

    std::vector<QmcliLogRecord> Records;

protected:
    void Notify_Record(uint32_t SeqN, QmfLogRow* RowP) override
    {
        Records.push_back({SeqN, *RowP});
    }
};

class CLogFileAccess
{
public:
    // The directory of Path must exist (it is not created). Throws CCliError when it does not,
    // or when the file name cannot be a log file's name.
    explicit CLogFileAccess(const std::string& Path);

    CQmfDiskFilesystem& Filesystem() { return *m_FsP; }
    const char* NameP() const { return m_Name.c_str(); }
    const std::string& Path() const { return m_Path; }

    // Whether the file is there at all (a symbolic link counts as there).
    bool Exists() const;
    // Throws CCliError unless the file is a regular file that can be opened for reading.
    void CheckReadable() const;

private:
    std::string m_Path;
    std::string m_Name;
    std::unique_ptr<CQmfDiskFilesystem> m_FsP;
};
