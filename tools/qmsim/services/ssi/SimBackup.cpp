// Writing and reading backups of the system files.
#include "qmsim/services/ssi/SimBackup.h"

#include "Interface/SsiResultCodes.h"
#include "Qmf/CQmfCfgFile.h"
#include "Qmf/CQmfCfgValue.h"
#include "Qmf/QmfCfgFileHead.h"
#include "qmsim/SimFiles.h"
#include "qmsim/services/ssi/CSimSysFiles.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <set>
#include <stdexcept>

namespace {

// Packs system files into one configuration image on disk and unpacks it again. SimWriteBackup
// builds the node tree in memory and touches the disk only once encoding has succeeded.
// SimReadBackup checks the name in the image's head, decodes the tree and has ReadFiles check and
// copy the files. It fills a local SimBackup, so after a failure the caller holds an empty backup
// and not a partial one. Exceptions thrown while encoding or decoding become result codes.
constexpr const char* BackupFileNameP = "qmsimbackup";

// Makes the directories above Path that do not exist (owner only).
bool MakeParents(const std::string& Path)
{
    const size_t Slash = Path.rfind('/');
    // A bare name or a file directly under the root has no directory to make; "/a/b/c" needs
    // "/a/b".
    if (Slash == 0 || Slash == std::string::npos) return true;
    try {
        SimMakeDirectory(Path.substr(0, Slash));
    } catch (const std::runtime_error&) {
        return false;
    }
    return true;
}

// Nodes of other names are skipped, and the first bad sysfile node ends the reading with the
// earlier files already in *BackupP.
uint32_t ReadFiles(CQmfCfgNode& Root, SimBackup* BackupP)
{
    std::set<std::string> Names;
    std::set<uint32_t> Uids;
    for (CQmfCfgNode* NodeP = Root.FirstChild(); NodeP; NodeP = Root.NextChild()) {
        if (strcasecmp(NodeP->NameP(), "sysfile") != 0) continue;
        const CQmfCfgValue* NameP = NodeP->GetValue("Name");
        const CQmfCfgValue* ImageP = NodeP->GetValue("Image");
        const char* TextP = nullptr;
        // The order matters: each pointer is tested before its use, and the inserts come late
        // because they record the name and identifier while testing for duplicates. The size is
        // tested after the insert, so file 4096 still passes and file 4097 fails. Index 0 is
        // refused because identifiers start at 1.
        if (!NameP || NameP->Get(&TextP) != 0 || !TextP || !CSimSysFiles::ValidName(TextP) ||
            !ImageP || ImageP->ValueType() != QmfCfgBinary || ImageP->DataLen() == 0 ||
            NodeP->Ndx() == 0 || !Names.insert(TextP).second || !Uids.insert(NodeP->Ndx()).second ||
            Names.size() > CSimSysFiles::MaxFiles)
            return SsiRc::SysFileInvalid;
        SimBackupFile File;
        File.Name = TextP;
        File.Uid = NodeP->Ndx();
        // The image gets a buffer of its own, so it does not depend on the decoded tree.
        File.Image = CQmfProcBuf::Create(ImageP->DataLen());
        if (!File.Image) return SsiRc::OutOfBuffers;
        std::memcpy(File.Image->DataP(), ImageP->DataP(), ImageP->DataLen());
        QmfCfgFileHead Head{};
        // The node and the image's own header both carry the name and must agree, as
        // CSimSysFiles::Read would answer FileNameSkew for a file stored under another name.
        if (SimCheckImage(File.Image, &Head) != 0 || File.Name != Head.Name)
            return SsiRc::SysFileInvalid;
        BackupP->Files.push_back(std::move(File));
    }
    return 0;
}

} // namespace

uint32_t SimWriteBackup(const std::string& Path, const SimBackup& Backup)
{
    struct stat St;
    if (::stat(Path.c_str(), &St) == 0 && S_ISDIR(St.st_mode)) return SsiRc::AccessDenied;
    TQmfRef<CQmfProcBuf> ImageP;
    try {
        TQmfRef<CQmfCfgFile> FileP(new CQmfCfgFile(BackupFileNameP, 0, 1, 0));
        CQmfCfgNode* RootP = FileP->Root();
        *RootP->AddValue("ModuleMask") = Backup.ModuleMask;
        *RootP->AddValue("Created") = Backup.Created;
        // 64 bits wide so that adding image sizes cannot wrap before the test. With images of 200
        // and 60 MiB the second brings it to 260, over the limit of 256, and is refused before it
        // is copied into the tree.
        uint64_t Total = 0;
        for (const SimBackupFile& File : Backup.Files) {
            Total += File.Image->Used();
            if (Total > SimMaxBackupSize) return SsiRc::OutOfBuffers;
            CQmfCfgNode* NodeP = RootP->AddChild("sysfile", File.Uid);
            *NodeP->AddValue("Name") = File.Name.c_str();
            NodeP->AddValue("Image")->Set(File.Image->DataP(), File.Image->Used());
        }
        // Tested again because names, nodes and values add to the bare image bytes summed above.
        if (FileP->EncSize() > SimMaxBackupSize) return SsiRc::OutOfBuffers;
        FileP->Encode(&ImageP);
    } catch (const std::exception&) {
        return SsiRc::FileIoError;
    }
    // Directories are made only now, so a backup refused earlier leaves none behind.
    if (!MakeParents(Path) || !SimWriteFile(Path, ImageP->DataP(), ImageP->Used()))
        return SsiRc::FileIoError;
    return 0;
}

uint32_t SimReadBackup(const std::string& Path, SimBackup* BackupP)
{
    *BackupP = SimBackup{};
    TQmfRef<CQmfProcBuf> BufP;
    switch (SimReadFile(Path, SimMaxBackupSize, &BufP)) {
    case SimRead::Ok:
        break;
    case SimRead::Missing:
        return SsiRc::FileNotFound;
    case SimRead::TooLarge:
        return SsiRc::SysFileInvalid;
    default:
        return SimIsFile(Path) ? SsiRc::FileIoError : SsiRc::AccessDenied;
    }
    SimBackup Backup;
    try {
        QmfCfgFileHead Head{};
        QmfCfgGetHead(BufP, &Head, true);
        // Tested before the tree is decoded, so a configuration file of another kind is refused
        // early.
        if (std::strcmp(Head.Name, BackupFileNameP) != 0) return SsiRc::SysFileInvalid;
        TQmfRef<CQmfCfgFile> FileP(new CQmfCfgFile(nullptr, 0, 0, 0));
        FileP->Decode(BufP);
        CQmfCfgNode* RootP = FileP->Root();
        const CQmfCfgValue* MaskP = RootP->GetValue("ModuleMask");
        const CQmfCfgValue* CreatedP = RootP->GetValue("Created");
        if (!MaskP || MaskP->Get(&Backup.ModuleMask) != 0 || !CreatedP ||
            CreatedP->Get(&Backup.Created) != 0)
            return SsiRc::SysFileInvalid;
        if (const uint32_t Result = ReadFiles(*RootP, &Backup)) return Result;
    } catch (const std::exception&) {
        return SsiRc::SysFileInvalid;
    }
    *BackupP = std::move(Backup);
    return 0;
}
