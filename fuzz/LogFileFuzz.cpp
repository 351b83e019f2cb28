// Log files as a reader finds them: any bytes as the file, with the header's sum made right
// unless the first byte's low bit says to keep it, and the next four bytes a sequence number to
// start from. Reading forward from there and backward from the newest delivers only records the
// header keeps, in order and at most as many as asked, each with its text ending inside the
// record; nothing is read outside the file.
#include "Qmf/CQmfFilesystem.h"
#include "Qmf/CQmfLogFileReader.h"
#include "fuzz/FuzzRequire.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// A read-only file over a block of exactly its length.
class CFuzzFile : public CQmfFile
{
public:
    CFuzzFile(const uint8_t* DataP, uint32_t Len) : CQmfFile(Len), m_DataP(new uint8_t[Len])
    {
        if (Len) std::memcpy(m_DataP.get(), DataP, Len);
    }
    bool Seek(uint32_t Offset) override
    {
        if (Offset > m_Size) return false;
        m_Pos = Offset;
        return true;
    }
    uint32_t Read(void* BufP, uint32_t Len) override
    {
        const uint32_t Count = std::min(Len, m_Size - m_Pos);
        if (Count) std::memcpy(BufP, m_DataP.get() + m_Pos, Count);
        m_Pos += Count;
        return Count;
    }
    int Write(const void*, uint32_t) override { return 0; }
    void Flush() override {}

private:
    std::unique_ptr<uint8_t[]> m_DataP;
    uint32_t m_Pos = 0;
};

class CFuzzFilesystem : public CQmfFilesystem
{
public:
    explicit CFuzzFilesystem(TQmfRef<CQmfFile> FileP) : m_FileP(FileP) {}
    TQmfRef<CQmfFile> Open(const char*, FileMode Mode) override
    {
        return Mode == ReadOnly ? m_FileP : TQmfRef<CQmfFile>();
    }
    TQmfRef<CQmfFile> Create(const char*, uint32_t) override { return TQmfRef<CQmfFile>(); }
    bool Remove(const char*) override { return false; }

private:
    TQmfRef<CQmfFile> m_FileP;
};

class CCheckingReader : public CQmfLogFileReader
{
public:
    using CQmfLogFileReader::CQmfLogFileReader;

    // Asks for Count records from the position; each must be the next of the walk.
    void Walk(uint32_t Count, int Step)
    {
        m_Expected = Position();
        m_Step = Step;
        m_Delivered = 0;
        const uint32_t Got = Step > 0 ? GetForward(Count) : GetReverse(Count);
        FuzzRequire(Got == m_Delivered && Got <= Count, "delivered count");
    }

protected:
    void Notify_Record(uint32_t SeqN, QmfLogRow* RowP) override
    {
        FuzzRequire(SeqN == m_Expected && Head().Holds(SeqN), "record kept and in order");
        FuzzRequire(RowP->TextLen() < QmfLogTextSize, "text ends inside the record");
        m_Expected += uint32_t(m_Step);
        ++m_Delivered;
    }

private:
    uint32_t m_Expected = 0;
    int m_Step = 1;
    uint32_t m_Delivered = 0;
};

// Makes the eight header words add up to 0.
void FixSum(uint8_t* FileP)
{
    QmfLogHead Head;
    std::memcpy(&Head, FileP, sizeof Head);
    Head.SetSum();
    std::memcpy(FileP, &Head, sizeof Head);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* DataP, size_t Len)
{
    if (Len < 5 || Len > UINT32_MAX) return 0;
    const bool KeepSum = DataP[0] & 1;
    uint32_t Start;
    std::memcpy(&Start, DataP + 1, sizeof Start);
    std::unique_ptr<uint8_t[]> FileP(new uint8_t[Len - 5]);
    std::memcpy(FileP.get(), DataP + 5, Len - 5);
    if (!KeepSum && Len - 5 >= sizeof(QmfLogHead)) FixSum(FileP.get());
    CFuzzFilesystem Fs(TQmfRef<CQmfFile>(new CFuzzFile(FileP.get(), uint32_t(Len - 5))));
    CCheckingReader Reader(&Fs, "log");
    if (!Reader.IsUsable()) return 0;
    const uint32_t Entries = Reader.GetEntryCount();
    if (Reader.SetPosition(Start)) Reader.Walk(Entries + 1, 1);
    if (Reader.SetPosition(Reader.GetNextSeqN() - 1)) Reader.Walk(Entries + 1, -1);
    return 0;
}
