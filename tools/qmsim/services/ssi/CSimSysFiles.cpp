// The simulator's system files on disk and the index of their unique identifiers.
#include "qmsim/services/ssi/CSimSysFiles.h"

#include "Interface/SsiResultCodes.h"
#include "Qmf/CQmfCfgFile.h"
#include "Qmf/CQmfCfgValue.h"
#include "Qmf/QmfCfgFileHead.h"
#include "qmsim/SimFiles.h"

#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

namespace {

// Stores each system file as one image in a directory and keeps an index that gives it a numeric
// identifier across restarts. Read checks an image fully and may keep it in a cache limited by
// total size, where an entry holds only while the file's stamp is unchanged. Write and Remove drop
// the cached copy before they touch the disk. Write, Remove, Uid and SetUids keep the index in
// step with the files, and the constructor loads it before anything else can ask for an
// identifier.
constexpr const char* IndexFileNameP = "uids.cfg";
constexpr const char* ImageSuffixP = ".img";
constexpr const char UidPathPrefix[] = "/quillmor/sysfile/file_";

int HexDigit(char C)
{
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    return -1;
}

// The identifier of an identifier path, or 0 when the text is none.
uint32_t UidOfPath(const char* TextP)
{
    // sizeof counts the terminating zero, which is not part of the prefix.
    const size_t PrefixLen = sizeof UidPathPrefix - 1;
    if (std::strncmp(TextP, UidPathPrefix, PrefixLen) != 0) return 0;
    const char* DigitsP = TextP + PrefixLen;
    // Exactly eight digits fill the 32 bits without overflow. The ending 0000001A gives 26, while
    // a bare 1A gives 0; Resolve then tries the text as a plain name and refuses it for its
    // slashes.
    if (std::strlen(DigitsP) != 8) return 0;
    uint32_t Uid = 0;
    for (int i = 0; i < 8; ++i) {
        const int D = HexDigit(DigitsP[i]);
        if (D < 0) return 0;
        Uid = Uid << 4 | uint32_t(D);
    }
    return Uid;
}

// 0 for a file read, FileNotFound or FileIoError.
uint32_t ReadResult(SimRead Read)
{
    switch (Read) {
    case SimRead::Ok:
        return 0;
    case SimRead::Missing:
        return SsiRc::FileNotFound;
    default:
        return SsiRc::FileIoError;
    }
}

} // namespace

// A good head is not enough: the whole image is decoded into a temporary object, and an exception
// from either step means it is invalid. The head may be filled even when the check fails.
uint32_t SimCheckImage(const TQmfRef<CQmfProcBuf>& ImageP, QmfCfgFileHead* HeadP)
{
    try {
        QmfCfgGetHead(ImageP, HeadP, true);
        TQmfRef<CQmfCfgFile> FileP(new CQmfCfgFile(nullptr, 0, 0, 0));
        FileP->Decode(ImageP);
        return 0;
    } catch (const std::exception&) {
        return SsiRc::SysFileInvalid;
    }
}

CSimSysFiles::CSimSysFiles(std::string Dir) : m_Dir(std::move(Dir))
{
    // The directory must be there first, because LoadIndex lists it and writes the index into it.
    SimMakeDirectory(m_Dir);
    LoadIndex();
}

bool CSimSysFiles::ValidName(const std::string& Name)
{
    if (Name.empty() || Name.size() > MaxNameLength) return false;
    return std::all_of(Name.begin(), Name.end(), [](char C) {
        // Neither '/' nor '.' is allowed, so a name cannot contain a path step when it is made
        // part of a path.
        return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') ||
               C == '_' || C == '-';
    });
}

uint32_t CSimSysFiles::Resolve(const char* TextP, std::string* NameP) const
{
    // Cleared first, so a failed call leaves an empty name; the release request looks up its lock
    // with the name before it tests the result.
    NameP->clear();
    if (!TextP) return SsiRc::InvalidName;
    if (const uint32_t Uid = UidOfPath(TextP)) {
        for (const auto& [Name, Given] : m_Uids) {
            if (Given != Uid) continue;
            *NameP = Name;
            return 0;
        }
        return SsiRc::FileNotFound;
    }
    // Only the form of a plain name is checked, so success does not mean that the file exists.
    if (!ValidName(TextP)) return SsiRc::InvalidName;
    *NameP = TextP;
    return 0;
}

bool CSimSysFiles::Exists(const std::string& Name) const
{
    return ValidName(Name) && SimIsFile(PathOf(Name));
}

uint32_t CSimSysFiles::Read(const std::string& Name, TQmfRef<CQmfProcBuf>* ImageP,
                            QmfCfgFileHead* HeadP) const
{
    *ImageP = nullptr;
    if (!ValidName(Name)) return SsiRc::InvalidName;
    SimStamp Stamp;
    // Taken before the file is read. If the file changes in between, the kept entry has the older
    // stamp and the next Read loads it anew. Without a stamp the cache is not used at all.
    const bool Stamped = SimStampOf(PathOf(Name), &Stamp);
    if (const CachedImage* KeptP = Stamped ? Cached(Name, Stamp) : nullptr) {
        *ImageP = KeptP->ImageP;
        *HeadP = KeptP->Head;
        return 0;
    }
    TQmfRef<CQmfProcBuf> BufP;
    if (const uint32_t Result = ReadResult(SimReadFile(PathOf(Name), MaxImageSize, &BufP)))
        return Result;
    if (const uint32_t Result = SimCheckImage(BufP, HeadP)) return Result;
    // The name inside the image must equal the file's name exactly, so an image renamed on disk is
    // refused.
    if (Name != HeadP->Name) return SsiRc::FileNameSkew;
    // Images below CacheMinSize are simply read again each time. Keep sets the last field, the
    // time of use.
    if (Stamped && BufP->Used() >= CacheMinSize) Keep(Name, {BufP, *HeadP, Stamp, 0});
    *ImageP = BufP;
    return 0;
}

// The returned pointer refers into m_Cache and holds only until the entry is erased, so Read
// copies from it at once.
const CSimSysFiles::CachedImage* CSimSysFiles::Cached(const std::string& Name,
                                                      const SimStamp& Stamp) const
{
    const auto It = m_Cache.find(Name);
    if (It == m_Cache.end()) return nullptr;
    if (!(It->second.Stamp == Stamp)) {
        Forget(Name);
        return nullptr;
    }
    It->second.LastUse = ++m_Uses;
    return &It->second;
}

void CSimSysFiles::Keep(const std::string& Name, const CachedImage& Image) const
{
    // An older entry of the same name goes first, so that its bytes are not counted twice.
    Forget(Name);
    const size_t Bytes = Image.ImageP->Used();
    // An image larger than the whole limit would otherwise empty the cache and still not fit.
    if (Bytes > CacheMaxBytes) return;
    // Drops the least recently used entries until the new one fits. With a limit of 100, 90 in use
    // and 30 to add, it goes on until at most 70 are in use.
    while (!m_Cache.empty() && m_CachedBytes + Bytes > CacheMaxBytes) {
        const auto Oldest =
            std::min_element(m_Cache.begin(), m_Cache.end(), [](const auto& A, const auto& B) {
                return A.second.LastUse < B.second.LastUse;
            });
        Forget(Oldest->first);
    }
    CachedImage& Kept = m_Cache[Name] = Image;
    Kept.LastUse = ++m_Uses;
    m_CachedBytes += Bytes;
}

void CSimSysFiles::Forget(const std::string& Name) const
{
    const auto It = m_Cache.find(Name);
    if (It == m_Cache.end()) return;
    m_CachedBytes -= It->second.ImageP->Used();
    // Name may refer to the key of this very entry, as when Keep drops the oldest, so it must not
    // be used after the erase.
    m_Cache.erase(It);
}

// Reads only the start of the file and does not decode the body, so a file with a good head and a
// damaged body passes here although Read refuses it.
uint32_t CSimSysFiles::ReadHead(const std::string& Name, QmfCfgFileHead* HeadP) const
{
    if (!ValidName(Name)) return SsiRc::InvalidName;
    TQmfRef<CQmfProcBuf> PrefixP;
    size_t Size = 0;
    if (const uint32_t Result =
            ReadResult(SimReadFile(PathOf(Name), MaxImageSize, &PrefixP, HeadReadSize, &Size)))
        return Result;
    try {
        QmfCfgGetHead(PrefixP, HeadP, true);
    } catch (const std::exception&) {
        // When the part read was already the whole file, reading on cannot help and the head
        // itself is bad.
        if (PrefixP->Used() == Size) return SsiRc::SysFileInvalid;
        // The name lies further in: read it all.
        TQmfRef<CQmfProcBuf> ImageP;
        return Read(Name, &ImageP, HeadP);
    }
    return Name == HeadP->Name ? 0 : SsiRc::FileNameSkew;
}

uint32_t CSimSysFiles::Write(const std::string& Name, const CQmfProcBuf& Image)
{
    if (!ValidName(Name)) return SsiRc::InvalidName;
    // Has to be settled before the write, after which the file exists in either case. The limit on
    // the number of files applies to new ones only.
    const bool New = !Exists(Name);
    if (New && Names().size() >= MaxFiles) return SsiRc::OutOfBuffers;
    Forget(Name);
    if (!SimReplaceFile(PathOf(Name), SparePathOf(Name), Image.DataP(), Image.Used()))
        return SsiRc::FileIoError;
    // A new file gets its identifier at once; an overwritten one keeps the one it has.
    if (New) Uid(Name);
    return 0;
}

uint32_t CSimSysFiles::Remove(const std::string& Name)
{
    if (!Exists(Name)) return SsiRc::FileNotFound;
    Forget(Name);
    // If the image cannot be removed, its identifier stays. After a removal the identifier goes
    // too, so a later file of the same name gets a new one.
    if (::unlink(PathOf(Name).c_str()) != 0) return SsiRc::FileIoError;
    ::unlink(SparePathOf(Name).c_str());
    if (m_Uids.erase(Name)) SaveIndex();
    return 0;
}

uint32_t CSimSysFiles::Uid(const std::string& Name)
{
    if (!Exists(Name)) return 0;
    const auto It = m_Uids.find(Name);
    if (It != m_Uids.end()) return It->second;
    const uint32_t Uid = m_NextUid++;
    m_Uids[Name] = Uid;
    SaveIndex();
    return Uid;
}

std::vector<std::string> CSimSysFiles::Names() const
{
    std::vector<std::string> Out;
    DIR* DirP = ::opendir(m_Dir.c_str());
    if (!DirP) return Out;
    const size_t SuffixLen = std::strlen(ImageSuffixP);
    while (const dirent* EntryP = ::readdir(DirP)) {
        const std::string File = EntryP->d_name;
        if (File.size() <= SuffixLen ||
            File.compare(File.size() - SuffixLen, SuffixLen, ImageSuffixP) != 0)
            continue;
        const std::string Name = File.substr(0, File.size() - SuffixLen);
        // Exists also applies ValidName, so a.b.img is left out because of the dot in its name.
        if (Exists(Name)) Out.push_back(Name);
    }
    ::closedir(DirP);
    // readdir gives no fixed order; sorting makes listings and the numbering in LoadIndex
    // repeatable.
    std::sort(Out.begin(), Out.end());
    return Out;
}

bool CSimSysFiles::SetUids(const std::map<std::string, uint32_t>& Uids)
{
    m_Uids.clear();
    for (const auto& [Name, Uid] : Uids) {
        // 0 means no identifier, so it is never stored as one.
        if (!Exists(Name) || Uid == 0) continue;
        m_Uids[Name] = Uid;
        // Only ever raised: with 12 as the next number, a given 20 makes it 21, while a given 5
        // leaves it at 12.
        m_NextUid = std::max(m_NextUid, Uid + 1);
    }
    return SaveIndex();
}

void CSimSysFiles::LoadIndex()
{
    std::map<std::string, uint32_t> Kept;
    std::set<uint32_t> Taken;
    const std::string Path = m_Dir + "/" + IndexFileNameP;
    if (SimIsFile(Path)) {
        try {
            TQmfRef<CQmfCfgFile> FileP(new CQmfCfgFile(Path.c_str()));
            CQmfCfgNode* RootP = FileP->Root();
            if (const CQmfCfgValue* NextP = RootP->GetValue("next")) NextP->Get(&m_NextUid);
            for (CQmfCfgNode* NodeP = RootP->FirstChild(); NodeP; NodeP = RootP->NextChild()) {
                const CQmfCfgValue* NameP = NodeP->GetValue("name");
                const char* TextP = nullptr;
                // The insert into Taken comes last, so an entry skipped for another reason does
                // not use up its number. When two entries share a number, the first valid one
                // keeps it.
                if (strcasecmp(NodeP->NameP(), "sysfile") != 0 || NodeP->Ndx() == 0 || !NameP ||
                    NameP->Get(&TextP) != 0 || !TextP || !Exists(TextP) ||
                    !Taken.insert(NodeP->Ndx()).second)
                    continue;
                Kept[TextP] = NodeP->Ndx();
            }
        } catch (const std::exception&) {
            // An index that cannot be read is made again from the files present.
            Kept.clear();
        }
    }
    m_Uids = Kept;
    for (const auto& [Name, Uid] : m_Uids)
        m_NextUid = std::max(m_NextUid, Uid + 1);
    // 0 must not be given out, because Uid returns it for a missing file.
    if (m_NextUid == 0) m_NextUid = 1;
    // Files without an index entry, such as those copied in by hand, are numbered here in name
    // order.
    for (const std::string& Name : Names())
        if (!m_Uids.count(Name)) m_Uids[Name] = m_NextUid++;
    SaveIndex();
}

// The next number is saved along with the entries. With files 1 to 3 and next 4, deleting 3 would
// otherwise let the following start hand out 3 again. Uid, Remove and LoadIndex ignore a failed
// save and go on with the numbers in memory; SetUids reports it.
bool CSimSysFiles::SaveIndex() const
{
    try {
        TQmfRef<CQmfCfgFile> FileP(new CQmfCfgFile("uids", 0, 1, 0));
        *FileP->Root()->AddValue("next") = m_NextUid;
        for (const auto& [Name, Uid] : m_Uids)
            *FileP->Root()->AddChild("sysfile", Uid)->AddValue("name") = Name.c_str();
        std::string Text =
            "# Unique identifiers of the system files: node sysfile[ID] { string name; }.\n";
        std::string Body;
        FileP->ExportText(&Body);
        Text += Body;
        return SimWriteFile(m_Dir + "/" + IndexFileNameP, Text.data(), Text.size());
    } catch (const std::exception&) {
        return false;
    }
}
