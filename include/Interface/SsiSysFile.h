// System files: what an event says happened to one, and the path named by its unique identifier.
#pragma once

#include "Interface/SsiEnumTables.h"

#include <cstddef>
#include <cstdint>

#define SSI_FILE_ACTION_MEMBER(Native, Public, Value) SsiSysFileAction_##Native = Value,
enum SsiSysFileAction : uint32_t
{
    SSI_FILE_ACTIONS(SSI_FILE_ACTION_MEMBER)
};
#undef SSI_FILE_ACTION_MEMBER

// Bytes Ssi_UidName needs, terminator included.
constexpr size_t SsiUidNameSize = 32;

// Writes "/quillmor/sysfile/file_%08X" into BufP and returns it. Len must leave room for the
// whole path (SsiUidNameSize); a shorter buffer is a programming error.
const char* Ssi_UidName(char* BufP, uint32_t Uid, size_t Len);
