// An in-memory log storage for tests: files as byte vectors, a record of every write, and
// seeks, writes and creations that fail on demand.
#pragma once

#include "Qmf/CQmfFilesystem.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Thread-safe: a writer and readers on other threads may share it. Files live as long as the
// file system or a handle holds them; the file system must outlive its handles.
class CMemFilesystem : public CQmfFilesystem
{
public:
    struct WriteOp
    {
        std::string Name;
        uint32_t Offset;
        uint32_t Len;
    };

    TQmfRef<CQmfFile> Open(const char* NameP, FileMode Mode) override;
    TQmfRef<CQmfFile> Create(const char* NameP, uint32_t Size) override;
    bool Remove(const char* NameP) override;

    // After Count more successful seeks (writes), the next one fails; later ones succeed.
    void FailSeekAfter(uint32_t Count);
    void FailWriteAfter(uint32_t Count);
    void RefuseCreate(bool Refuse);

    bool Exists(const std::string& Name) const;
    std::vector<uint8_t> Bytes(const std::string& Name) const;
    void Put(const std::string& Name, std::vector<uint8_t> Bytes);
    // Overwrites bytes of an existing file, extending it when needed.
    void Poke(const std::string& Name, uint32_t Offset, const void* DataP, uint32_t Len);
    std::vector<WriteOp> Writes() const;
    void ClearWrites();
    uint32_t Creates() const;
    uint32_t Removes() const;

private:
    friend class CMemFile;
    using Blob = std::shared_ptr<std::vector<uint8_t>>;

    bool TakeSeek();
    bool TakeWrite();

    mutable std::mutex m_Mutex;
    std::map<std::string, Blob> m_Files;
    std::vector<WriteOp> m_Writes;
    int64_t m_SeeksBeforeFault = -1;
    int64_t m_WritesBeforeFault = -1;
    bool m_RefuseCreate = false;
    uint32_t m_Creates = 0;
    uint32_t m_Removes = 0;
};
