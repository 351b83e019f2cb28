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
// process buffer (*BufP, empty unless Ok); with MaxRead, only its first MaxRead bytes, and its
// whole length in *FileSizeP when given.
SimRead SimReadFile(const std::string& Path, uint32_t MaxSize, TQmfRef<CQmfProcBuf>* BufP,
                    uint32_t MaxRead = UINT32_MAX, size_t* FileSizeP = nullptr);
SimRead SimReadFile(const std::string& Path, uint32_t MaxSize, std::string* TextP);

// Replaces Path with Len bytes: written to a new file beside it (mode 0600) that is then
// renamed over it, so a reader sees the old file or the new one, never a part. False when any
// step fails (Path is then as it was).
bool SimWriteFile(const std::string& Path, const void* DataP, size_t Len);
// Replaces Path with Len bytes as atomically, but writes them over the file at SparePath (made
// when missing) and then swaps the two names in one step, so that SparePath holds the replaced
// file and the next replacement rewrites pages the file system already holds instead of
// allocating new ones and freeing the old file's. Where names cannot be swapped (Path missing,
// a file system without the exchange) the spare is renamed over Path. False when a step fails
// (Path is then as it was).
bool SimReplaceFile(const std::string& Path, const std::string& SparePath, const void* DataP,
                    size_t Len);

// Where qmsim keeps its files unless told: $XDG_DATA_HOME/qmsim, else ~/.local/share/qmsim.
std::string SimDefaultDataDir();

// Creates Dir and its missing parents, readable by the owner only; throws std::runtime_error when
// it cannot, or when Dir is not a directory.
void SimMakeDirectory(const std::string& Dir);

// What tells one state of a file from another: its identity, length and times.
struct SimStamp
{
    uint64_t Device = 0;
    uint64_t Inode = 0;
    uint64_t Size = 0;
    int64_t ModifiedNsec = 0;
    int64_t ChangedNsec = 0;

    bool operator==(const SimStamp& Other) const;
};
// The stamp of the file at Path (a symbolic link is not followed); false when nothing is there.
bool SimStampOf(const std::string& Path, SimStamp* StampP);

// Whether Path names a regular file (a symbolic link is not followed).
bool SimIsFile(const std::string& Path);
// Whether anything is at Path (a symbolic link counts as there, even when it points nowhere).
bool SimExists(const std::string& Path);
