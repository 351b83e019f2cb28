// Backups of the simulator's system files. A backup is one configuration image:
//
//     file qmsimbackup; version 1;
//     {
//         u32 ModuleMask = …;  u32 Created = …;   # seconds since 1970
//         node sysfile[UID] { string Name = "…"; binary Image = …; }   # one per system file
//     }
#pragma once

#include "Qmf/CQmfProcBuf.h"
#include "Qmf/TQmfRef.h"

#include <cstdint>
#include <string>
#include <vector>

struct SimBackupFile
{
    std::string Name;
    uint32_t Uid = 0;
    TQmfRef<CQmfProcBuf> Image;
};

struct SimBackup
{
    uint32_t ModuleMask = 0;
    uint32_t Created = 0;
    std::vector<SimBackupFile> Files;
};

// The largest backup written or read.
constexpr uint32_t SimMaxBackupSize = 256u << 20;

// Writes the backup to Path (replacing a file there atomically), making the missing
// directories on the way: 0; AccessDenied when Path is a directory; OutOfBuffers when the
// backup would be larger than SimMaxBackupSize; FileIoError.
uint32_t SimWriteBackup(const std::string& Path, const SimBackup& Backup);

// Reads and checks the backup at Path: 0; FileNotFound; AccessDenied when Path is no regular
// file; FileIoError; SysFileInvalid when it is no backup, or a system file in it is invalid,
// misnamed, given twice or has no identifier, or it holds more files than the system may.
uint32_t SimReadBackup(const std::string& Path, SimBackup* BackupP);
