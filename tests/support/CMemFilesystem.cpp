// In-memory log storage with fault injection.
#include "support/CMemFilesystem.h"

#include <algorithm>
#include <cstring>

// Keeps log files as byte vectors in a map and opens handles that share those vectors, so a handle
// goes on working on its bytes after its name is removed or replaced. Each handle has its own
// offset and write permission, while the file system's one mutex guards the contents, the write
// record and the fault countdowns. Seeks and writes ask the file system for leave first, which is
// how a test makes a chosen one fail.
class CMemFile : public CQmfFile
{
public:
    // The base is initialised before the members, so the size is read while Data still holds the
    // vector that m_Data then takes over.
    CMemFile(CMemFilesystem& Fs, std::string Name, CMemFilesystem::Blob Data, bool Writable)
        : CQmfFile(static_cast<uint32_t>(Data->size())), m_Fs(Fs), m_Name(std::move(Name)),
          m_Data(std::move(Data)), m_Writable(Writable)
    {
    }

    bool Seek(uint32_t Offset) override
    {
        std::lock_guard<std::mutex> Lock(m_Fs.m_Mutex);
        // A failed seek leaves the offset as it was. An offset past the end is accepted: reads
        // there give 0 bytes, and a write fills the gap with zeros.
        if (!m_Fs.TakeSeek()) return false;
        m_Offset = Offset;
        return true;
    }

    uint32_t Read(void* BufP, uint32_t Len) override
    {
        std::lock_guard<std::mutex> Lock(m_Fs.m_Mutex);
        const size_t Have = m_Offset < m_Data->size() ? m_Data->size() - m_Offset : 0;
        const auto n = static_cast<uint32_t>(std::min<size_t>(Have, Len));
        if (n) std::memcpy(BufP, m_Data->data() + m_Offset, n);
        m_Offset += n;
        return n;
    }

    int Write(const void* BufP, uint32_t Len) override
    {
        std::lock_guard<std::mutex> Lock(m_Fs.m_Mutex);
        // A read-only handle is refused before TakeWrite, so its attempts don't use up the
        // countdown. A refused write changes and records nothing.
        if (!m_Writable || !m_Fs.TakeWrite()) return 0;
        if (m_Offset + size_t(Len) > m_Data->size()) m_Data->resize(m_Offset + size_t(Len));
        std::memcpy(m_Data->data() + m_Offset, BufP, Len);
        m_Fs.m_Writes.push_back({m_Name, m_Offset, Len});
        m_Offset += Len;
        m_Size = static_cast<uint32_t>(m_Data->size());
        return 1;
    }

    void Flush() override {}

private:
    CMemFilesystem& m_Fs;
    std::string m_Name;
    CMemFilesystem::Blob m_Data;
    bool m_Writable;
    uint32_t m_Offset = 0;
};

TQmfRef<CQmfFile> CMemFilesystem::Open(const char* NameP, FileMode Mode)
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    auto It = m_Files.find(NameP);
    if (It == m_Files.end()) return {};
    return TQmfRef<CQmfFile>(new CMemFile(*this, NameP, It->second, Mode == ReadWrite));
}

TQmfRef<CQmfFile> CMemFilesystem::Create(const char* NameP, uint32_t Size)
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    if (m_RefuseCreate) return {};
    ++m_Creates;
    auto Data = std::make_shared<std::vector<uint8_t>>(Size);
    // An existing name gets a new zero-filled vector; handles opened earlier keep the old one.
    m_Files[NameP] = Data;
    return TQmfRef<CQmfFile>(new CMemFile(*this, NameP, Data, true));
}

bool CMemFilesystem::Remove(const char* NameP)
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    ++m_Removes;
    return m_Files.erase(NameP) == 1;
}

// The caller holds m_Mutex. With the counter at 2, two calls succeed (2 to 1, 1 to 0), the third
// fails and leaves -1, which means that no fault is pending.
bool CMemFilesystem::TakeSeek()
{
    if (m_SeeksBeforeFault < 0) return true;
    return m_SeeksBeforeFault-- != 0;
}

bool CMemFilesystem::TakeWrite()
{
    if (m_WritesBeforeFault < 0) return true;
    return m_WritesBeforeFault-- != 0;
}

void CMemFilesystem::FailSeekAfter(uint32_t Count)
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    m_SeeksBeforeFault = Count;
}

void CMemFilesystem::FailWriteAfter(uint32_t Count)
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    m_WritesBeforeFault = Count;
}

void CMemFilesystem::RefuseCreate(bool Refuse)
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    m_RefuseCreate = Refuse;
}

bool CMemFilesystem::Exists(const std::string& Name) const
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    return m_Files.count(Name) != 0;
}

std::vector<uint8_t> CMemFilesystem::Bytes(const std::string& Name) const
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    auto It = m_Files.find(Name);
    // An empty result stands for a missing file as well as for an empty one.
    return It == m_Files.end() ? std::vector<uint8_t>{} : *It->second;
}

void CMemFilesystem::Put(const std::string& Name, std::vector<uint8_t> Bytes)
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    m_Files[Name] = std::make_shared<std::vector<uint8_t>>(std::move(Bytes));
}

void CMemFilesystem::Poke(const std::string& Name, uint32_t Offset, const void* DataP, uint32_t Len)
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    // Changes the shared vector in place, so open handles see it, unlike Put; an unknown name
    // throws std::out_of_range.
    auto& Data = *m_Files.at(Name);
    if (Offset + size_t(Len) > Data.size()) Data.resize(Offset + size_t(Len));
    std::memcpy(Data.data() + Offset, DataP, Len);
}

std::vector<CMemFilesystem::WriteOp> CMemFilesystem::Writes() const
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    return m_Writes;
}

void CMemFilesystem::ClearWrites()
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    m_Writes.clear();
}

uint32_t CMemFilesystem::Creates() const
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    return m_Creates;
}

uint32_t CMemFilesystem::Removes() const
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    return m_Removes;
}
