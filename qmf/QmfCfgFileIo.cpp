// Whole-file input and output of the configuration code.
#include "qmf/QmfCfgFileIo.h"

#include "Qmf/CQmfParseException.h"
#include "Qmf/QmfResultCodes.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Loads configuration files whole into a string and manages the streams for writing them,
// reporting failures as CQmfParseException. QmfCfgReadFile opens and closes the file around
// QmfCfgReadStream, which leaves the stream it is given open. A writer starts with
// QmfCfgOpenForWrite and ends with QmfCfgCloseWritten, where errors of buffered writes come to
// light.
void QmfCfgReadStream(std::FILE* f, std::string* DataP)
{
    constexpr size_t kChunk = 1 << 16;
    DataP->clear();
    for (;;) {
        if (DataP->size() > QmfCfgMaxFileSize)
            throw CQmfParseException(QmfRc::FileTooLarge, "File too large");
        const size_t Old = DataP->size();
        DataP->resize(Old + kChunk);
        const size_t Got = std::fread(&(*DataP)[Old], 1, kChunk, f);
        // Drops the unused end of the chunk. A short read means end of file or an error, which
        // ferror tells apart after the loop.
        DataP->resize(Old + Got);
        if (Got < kChunk) break;
    }
    if (std::ferror(f)) throw CQmfParseException(QmfRc::FileIoError, "I/O error");
}

void QmfCfgReadFile(const char* FileNameP, std::string* DataP)
{
    std::FILE* f = FileNameP ? std::fopen(FileNameP, "rb") : nullptr;
    if (!f) throw CQmfParseException(QmfRc::FileNotFound, "File not found");
    try {
        QmfCfgReadStream(f, DataP);
    } catch (...) {
        std::fclose(f);
        throw;
    }
    std::fclose(f);
}

std::FILE* QmfCfgOpenForWrite(const char* FileNameP, bool Overwrite, const char* OpenFailWhyP)
{
    if (!FileNameP) throw CQmfParseException(QmfRc::FileNotFound, OpenFailWhyP);
    // O_EXCL makes "does not exist yet" and the creation one step.
    const int Flags = O_WRONLY | O_CREAT | (Overwrite ? O_TRUNC : O_EXCL);
    const int Fd = ::open(FileNameP, Flags | O_CLOEXEC, 0666);
    if (Fd < 0) {
        if (!Overwrite && errno == EEXIST)
            throw CQmfParseException(QmfRc::FileExists, "File exists");
        throw CQmfParseException(QmfRc::FileNotFound, OpenFailWhyP);
    }
    std::FILE* f = ::fdopen(Fd, "wb");
    // Until fdopen succeeds no stream owns the descriptor, so it has to be closed directly.
    if (!f) {
        ::close(Fd);
        throw CQmfParseException(QmfRc::FileNotFound, OpenFailWhyP);
    }
    return f;
}

void QmfCfgCloseWritten(std::FILE* f)
{
    // The error flag is read first because the stream is gone after fclose, even when fclose fails
    // while flushing.
    const bool Failed = std::ferror(f) != 0;
    if (std::fclose(f) != 0 || Failed) throw CQmfParseException(QmfRc::FileIoError, "I/O error");
}
