// The queue statistics files: read at start, written when changed.
#include "qmsim/services/sqi/CSimSqiStore.h"

#include "Interface/SqiHourKey.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

constexpr uint32_t Magic = 0x51535131; // "QSQ1"
constexpr const char* StatFileSuffix = ".stat";
// The size of one hour in a file. Key and pages are written one after the other, so this is the
// sum of their sizes and not that of a struct holding both.
constexpr size_t HourBytes = sizeof(uint32_t) + sizeof(CSimSqiStore::Hour);

// "week00002922" for week 2922; false for a name of another form.
bool WeekOf(const std::string& Name, uint32_t* WeekP)
{
    // Four letters and eight digits; the largest number, 99999999, fits 32 bits, so the sum below
    // cannot overflow.
    if (Name.size() != 12 || Name.compare(0, 4, "week") != 0) return false;
    uint32_t Week = 0;
    for (size_t I = 4; I < Name.size(); ++I) {
        if (Name[I] < '0' || Name[I] > '9') return false;
        Week = Week * 10 + uint32_t(Name[I] - '0');
    }
    *WeekP = Week;
    return true;
}

struct FdCloser
{
    // Lets a unique_ptr own a descriptor through an int on the heap, so that each early return in
    // Read() closes it.
    void operator()(int* FdP) const
    {
        ::close(*FdP);
        delete FdP;
    }
};

} // namespace

CSimSqiStore::CSimSqiStore(std::string Dir, const std::function<void(const std::string&)>& Warn)
    : m_Dir(std::move(Dir))
{
    // An existing path passes here even if it is no directory; opendir() then fails and throws.
    if (::mkdir(m_Dir.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("cannot make " + m_Dir + ": " + std::strerror(errno));
    DIR* DirP = ::opendir(m_Dir.c_str());
    if (!DirP) throw std::runtime_error("cannot read " + m_Dir + ": " + std::strerror(errno));
    std::vector<std::string> Found;
    while (const dirent* EntryP = ::readdir(DirP)) {
        const std::string File = EntryP->d_name;
        const size_t Len = std::strlen(StatFileSuffix);
        // The name must be longer than the suffix, so a file called just ".stat" is passed over. A
        // temporary file left by Write() ends in ".stat.new" and is not picked up either.
        if (File.size() > Len && File.compare(File.size() - Len, Len, StatFileSuffix) == 0)
            Found.push_back(File.substr(0, File.size() - Len));
    }
    ::closedir(DirP);
    for (const std::string& Name : Found)
        if (!Read(Name))
            Warn("sqi: statistics file " + Name + StatFileSuffix + " does not read, left out");
}

std::string CSimSqiStore::FileOf(uint32_t Key)
{
    // Room for "week", up to ten digits of a 32-bit number and the final zero: 15 bytes at most.
    char Name[16];
    std::snprintf(Name, sizeof Name, "week%08u", SqiKeyWeek(Key));
    return Name;
}

std::vector<std::string> CSimSqiStore::Names() const
{
    std::vector<std::string> Names;
    // The map sorts by name, and the zero-padded week numbers make that order the order of time;
    // callers take the last name as the newest.
    for (const auto& [Name, Hours] : m_Files)
        Names.push_back(Name);
    return Names;
}

const CSimSqiStore::Hours* CSimSqiStore::HoursOf(const std::string& Name) const
{
    const auto It = m_Files.find(Name);
    return It == m_Files.end() ? nullptr : &It->second;
}

CSimSqiStore::Hour& CSimSqiStore::Change(uint32_t Key)
{
    const std::string Name = FileOf(Key);
    // Marked changed before the caller has changed anything, so the caller must finish with the
    // returned hour before the next Keep(), which clears the mark. The reference itself outlives
    // later insertions, as map elements do not move.
    m_Dirty.insert(Name);
    Hours& File = m_Files[Name];
    const auto It = File.find(Key);
    if (It != File.end()) return It->second;
    Hour Zero{};
    return File.emplace(Key, Zero).first->second;
}

bool CSimSqiStore::Keep()
{
    bool All = true;
    for (auto It = m_Dirty.begin(); It != m_Dirty.end();) {
        if (Write(*It)) {
            // Only a written file loses its mark; a failed one is tried again at the next Keep(),
            // and the others are still written.
            It = m_Dirty.erase(It);
        } else {
            All = false;
            ++It;
        }
    }
    return All;
}

// The file: the magic word, the number of hours, then each hour's key and pages, in the
// machine's own order (the file never leaves it).
bool CSimSqiStore::Read(const std::string& Name)
{
    uint32_t Week = 0;
    // The week in the name is needed below to check that each key belongs in this file.
    if (!WeekOf(Name, &Week)) return false;
    const int Fd = ::open((m_Dir + "/" + Name + StatFileSuffix).c_str(), O_RDONLY | O_NOFOLLOW);
    if (Fd < 0) return false;
    std::unique_ptr<int, FdCloser> Closer(new int(Fd));
    struct stat St = {};
    uint32_t Head[2] = {};
    // The count is limited before it is used, and the size must match it exactly, so a cut or
    // extended file is refused before any hour is read.
    if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode) ||
        ::read(Fd, Head, sizeof Head) != ssize_t(sizeof Head) || Head[0] != Magic ||
        Head[1] > SqiHoursPerWeek || uint64_t(St.st_size) != sizeof Head + Head[1] * HourBytes)
        return false;
    // Filled apart from m_Files, so a file that fails halfway leaves nothing behind.
    Hours File;
    for (uint32_t I = 0; I < Head[1]; ++I) {
        uint32_t Key = 0;
        Hour Pages{};
        // A short read, a key of another week or a key that occurs twice rejects the whole file.
        if (::read(Fd, &Key, sizeof Key) != ssize_t(sizeof Key) ||
            ::read(Fd, Pages.data(), sizeof Pages) != ssize_t(sizeof Pages) ||
            SqiKeyWeek(Key) != Week || !File.emplace(Key, Pages).second)
            return false;
    }
    m_Files[Name] = std::move(File);
    return true;
}

bool CSimSqiStore::Write(const std::string& Name) const
{
    // Change() enters a name in both m_Dirty and m_Files, so at() finds each name that Keep()
    // passes.
    const Hours& File = m_Files.at(Name);
    std::string Bytes;
    const uint32_t Head[2] = {Magic, uint32_t(File.size())};
    Bytes.append(reinterpret_cast<const char*>(Head), sizeof Head);
    for (const auto& [Key, Pages] : File) {
        Bytes.append(reinterpret_cast<const char*>(&Key), sizeof Key);
        Bytes.append(reinterpret_cast<const char*>(Pages.data()), sizeof Pages);
    }
    const std::string Path = m_Dir + "/" + Name + StatFileSuffix;
    // The new content goes to a second file in the same directory and replaces the old one by
    // rename(), so a failed write leaves the previous statistics in place.
    const std::string Temp = Path + ".new";
    const int Fd = ::open(Temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
    if (Fd < 0) return false;
    // A short write counts as a failure.
    const bool Written = ::write(Fd, Bytes.data(), Bytes.size()) == ssize_t(Bytes.size());
    // Kept as a statement of its own so that the descriptor is closed even when the write failed;
    // close() may also report a late write error.
    const bool Closed = ::close(Fd) == 0;
    if (Written && Closed && ::rename(Temp.c_str(), Path.c_str()) == 0) return true;
    ::unlink(Temp.c_str());
    return false;
}
