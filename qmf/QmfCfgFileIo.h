// Whole-file reading and writing for configuration files and images, with the errors of the
// configuration code.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Largest text file or image that is read into memory.
constexpr uint64_t QmfCfgMaxFileSize = uint64_t{256} << 20;

// Reads the rest of the stream; FileTooLarge past QmfCfgMaxFileSize, FileIoError on a read error.
void QmfCfgReadStream(std::FILE* f, std::string* DataP);
// Opens FileNameP for reading (FileNotFound) and reads it whole.
void QmfCfgReadFile(const char* FileNameP, std::string* DataP);
// Opens FileNameP for writing: FileExists when it exists and Overwrite is false, otherwise
// FileNotFound with OpenFailWhyP when it cannot be opened. The caller closes the stream.
std::FILE* QmfCfgOpenForWrite(const char* FileNameP, bool Overwrite, const char* OpenFailWhyP);
// Closes the stream, throwing FileIoError when an earlier write or the close failed.
void QmfCfgCloseWritten(std::FILE* f);
