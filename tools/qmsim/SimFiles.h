// Small file helpers of the simulator: whole files read with a bound, written atomically and
// readable by the owner only, and directories made for the owner.
#pragma once

#include "Qmf/CQmfProcBuf.h"
#include "Qmf/TQmfRef.h"

#include <cstddef>
#include <cstdint>
#include <string>

enum class SimRead
{
    Ok,
    Missing,
    TooLarge,
    Failed,
};

// The file at Path, which must be a regular file of at most MaxSize bytes, into a new heap
// process buffer (*BufP, empty unless Ok).
SimRead SimReadFile(const std::string& Path, uint32_t MaxSize, TQmfRef<CQmfProcBuf>* BufP);
SimRead SimReadFile(const std::string& Path, uint32_t MaxSize, std::string* TextP);

// Replaces Path with Len bytes: written to a new file beside it (mode 0600) that is then
// renamed over it, so a reader sees the old file or the new one, never a part. False when any
// step fails (Path is then as it was).
bool SimWriteFile(const std::string& Path, const void* DataP, size_t Len);

// Creates Dir and its missing parents, readable by the owner only; throws std::runtime_error when
// it cannot, or when Dir is not a directory.
void SimMakeDirectory(const std::string& Dir);

// Whether Path names a regular file (a symbolic link is not followed).
bool SimIsFile(const std::string& Path);
// Whether anything is at Path (a symbolic link counts as there, even when it points nowhere).
bool SimExists(const std::string& Path);
