// System files: what an event says happened to one, and the path named by its unique identifier.
#pragma once

#include <cstddef>
#include <cstdint>

enum SsiSysFileAction : uint32_t
{
    SsiSysFileAction_Deleted = 0,
    SsiSysFileAction_Added = 1,
    SsiSysFileAction_Locked = 2,
    SsiSysFileAction_Released = 3,
    SsiSysFileAction_Modified = 4,
    SsiSysFileAction_Monitoring = 5,
};

// Bytes Ssi_UidName needs, terminator included.
constexpr size_t SsiUidNameSize = 32;

// Writes "/quillmor/sysfile/file_%08X" into BufP and returns it. Len must leave room for the
// whole path (SsiUidNameSize); a shorter buffer is a programming error.
const char* Ssi_UidName(char* BufP, uint32_t Uid, size_t Len);
