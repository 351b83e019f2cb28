// CSimSysFiles: the simulator's system files, kept as configuration images in one directory
// (NAME.img, the image of the system file NAME), with the index of their unique identifiers
// (uids.cfg, a configuration file in the text form). Names are 1 to MaxNameLength letters,
// digits, '_' and '-' (the name syntax of configuration files), so no name leaves the
// directory. A file can also be named by its identifier path "/quillmor/sysfile/file_%08X".
// Identifiers start at 1 and are never given twice, so a deleted and re-made file gets a new
// one. The image a write replaced stays beside the file as its spare (NAME.img.spare, which no
// listing counts), and the next write of the file fills the spare in place and swaps the two:
// a put rewrites memory the file system holds already. Images of CacheMinSize bytes or more
// that were read are kept in memory (CacheMaxBytes in all, the longest unused going first) and
// served again while the file's identity, length and times stay the same; the simulator's own
// writes and removals forget them. Used on one thread.
#pragma once

#include "Qmf/CQmfProcBuf.h"
#include "Qmf/QmfCfgFileHead.h"
#include "Qmf/TQmfRef.h"
#include "qmsim/SimFiles.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CSimSysFiles
{
public:
    static constexpr size_t MaxNameLength = 62;
    static constexpr uint32_t MaxImageSize = 16u << 20;
    static constexpr size_t MaxFiles = 4096;
    static constexpr uint32_t HeadReadSize = 64u << 10;
    static constexpr uint32_t CacheMinSize = 1u << 20;
    static constexpr size_t CacheMaxBytes = size_t(64) << 20;

    // Makes Dir (owner only) when missing and reads the index; throws std::runtime_error when
    // the directory cannot be used.
    explicit CSimSysFiles(std::string Dir);

    static bool ValidName(const std::string& Name);
    // The name a client's text stands for (a name, or an identifier path): 0, InvalidName, or
    // FileNotFound for the path of an identifier no file has.
    uint32_t Resolve(const char* TextP, std::string* NameP) const;

    bool Exists(const std::string& Name) const;
    // Reads and checks the image: 0; FileNotFound; FileIoError (unreadable, or larger than
    // MaxImageSize); SysFileInvalid (no valid image); FileNameSkew (the image names another
    // file). *HeadP gets its header with its name. The image may be shared with other readers:
    // it must not be changed.
    uint32_t Read(const std::string& Name, TQmfRef<CQmfProcBuf>* ImageP,
                  QmfCfgFileHead* HeadP) const;
    // As Read, for the header alone: the rest of the image is neither read (unless the name
    // lies beyond its first HeadReadSize bytes) nor checked.
    uint32_t ReadHead(const std::string& Name, QmfCfgFileHead* HeadP) const;
    // Writes the image of Name, a new file getting its identifier: 0, OutOfBuffers (MaxFiles
    // exist) or FileIoError.
    uint32_t Write(const std::string& Name, const CQmfProcBuf& Image);
    // 0, FileNotFound or FileIoError.
    uint32_t Remove(const std::string& Name);
    // The identifier of an existing file (given now when it has none yet), or 0 for none.
    uint32_t Uid(const std::string& Name);
    // Every system file, in name order.
    std::vector<std::string> Names() const;
    // Every identifier given, by name.
    const std::map<std::string, uint32_t>& Uids() const { return m_Uids; }
    // Replaces the index with Uids (names of existing files); later identifiers stay above all
    // of them. False when the index cannot be written.
    bool SetUids(const std::map<std::string, uint32_t>& Uids);

    const std::string& Dir() const { return m_Dir; }
    std::string PathOf(const std::string& Name) const { return m_Dir + "/" + Name + ".img"; }
    std::string SparePathOf(const std::string& Name) const { return PathOf(Name) + ".spare"; }

private:
    struct CachedImage
    {
        TQmfRef<CQmfProcBuf> ImageP;
        QmfCfgFileHead Head;
        SimStamp Stamp;
        uint64_t LastUse;
    };

    void LoadIndex();
    bool SaveIndex() const;
    const CachedImage* Cached(const std::string& Name, const SimStamp& Stamp) const;
    void Keep(const std::string& Name, const CachedImage& Image) const;
    void Forget(const std::string& Name) const;

    std::string m_Dir;
    std::map<std::string, uint32_t> m_Uids;
    uint32_t m_NextUid = 1;
    mutable std::map<std::string, CachedImage> m_Cache;
    mutable size_t m_CachedBytes = 0;
    mutable uint64_t m_Uses = 0;
};

// Checks a configuration image: it decodes, and its header (with the file's name) goes to
// *HeadP. 0 or SysFileInvalid.
uint32_t SimCheckImage(const TQmfRef<CQmfProcBuf>& ImageP, QmfCfgFileHead* HeadP);
