// The simulated system status interface: system file requests, locks and file watching.
#include "Interface/CSsiRspTx.h"
#include "Interface/SsiResultCodes.h"
#include "Qmf/CQmfProcBufOda.h"
#include "qmsim/CSimulator.h"
#include "qmsim/services/ssi/CSimSsiService.h"
#include "serverkit/CKitSession.h"

// Serves requests to read, store, lock, release, delete, identify and watch system files. A text
// from the client is first resolved to a file name, or, for a put, the name is taken from the
// image's own head; group and lock checks follow, and only then is m_Files changed. The lock map
// m_Locks holds the owning session for each locked name, and m_Watch holds what a session wants to
// hear about. Changes are reported through FileEvent. The status file is written by WriteStatus
// alone, since MayWrite refuses it to clients.
uint32_t CSimSsiService::GroupOf(const CKitSession& Session) const
{
    return m_Sim.Accounts().Group(Session.AcctIDP());
}

// A file that is missing or fails its checks counts as version 0, so callers that add 1 start at
// 1.
uint32_t CSimSsiService::VersionOf(const std::string& Name) const
{
    TQmfRef<CQmfProcBuf> ImageP;
    QmfCfgFileHead Head{};
    return m_Files.Read(Name, &ImageP, &Head) == 0 ? Head.DataVersion : 0;
}

void CSimSsiService::WriteStatus()
{
    const uint32_t Version = VersionOf(StatusFileP) + 1;
    TQmfRef<CQmfProcBuf> ImageP;
    try {
        ImageP = m_System.StatusImage(Version, Now());
    } catch (const std::exception&) {
        m_Sim.Print("qmsim: the status file cannot be made");
        return;
    }
    if (m_Files.Write(StatusFileP, *ImageP) != 0) {
        m_Sim.Print("qmsim: " + m_Files.PathOf(StatusFileP) + ": cannot be written");
        return;
    }
    // Reached only after the write succeeded, so watchers do not hear of a version that was not
    // stored.
    FileEvent(StatusFileP, SsiSysFileAction_Modified, Version);
}

// Returns 0 or the reason to refuse. FileNotFound comes back whatever Broken says, so that a put
// can take it as a new file. With Broken set, a stored file that cannot be read is let through
// with a zeroed head.
uint32_t CSimSsiService::MayWrite(CKitSession& Session, const std::string& Name, bool Broken,
                                  QmfCfgFileHead* HeadP)
{
    *HeadP = QmfCfgFileHead{};
    if (Name == StatusFileP) return SsiRc::AccessDenied;
    const uint32_t Result = m_Files.ReadHead(Name, HeadP);
    if (Result == SsiRc::FileNotFound || (Result != 0 && !Broken)) return Result;
    // ReadHead can fail after filling the head, as on a name mismatch. FilPut takes a non-empty
    // Name to mean a readable file, so the leftovers must go.
    if (Result != 0) *HeadP = QmfCfgFileHead{};
    if (Result == 0 && GroupOf(Session) < HeadP->MinWriteGroup) return SsiRc::AccessDenied;
    return MayLock(Session, Name);
}

// A lock held by the asking session is no obstacle; only another session's lock gives FileLocked.
uint32_t CSimSsiService::MayLock(CKitSession& Session, const std::string& Name) const
{
    const auto It = m_Locks.find(Name);
    return It != m_Locks.end() && It->second != &Session ? SsiRc::FileLocked : 0;
}

// Callers must have passed MayLock first. An entry found here then belongs to the same session,
// and locking again sends no second event.
void CSimSsiService::TakeLock(CKitSession& Session, const std::string& Name, uint32_t Version)
{
    if (m_Locks.count(Name)) return;
    m_Locks[Name] = &Session;
    Session.LogEvent('i', "ssi: '%s' locked", Name.c_str());
    FileEvent(Name, SsiSysFileAction_Locked, Version);
}

// Does not check who holds the lock; callers do that. Without a lock there is no event.
void CSimSsiService::Unlock(const std::string& Name, uint32_t Version)
{
    if (!m_Locks.erase(Name)) return;
    FileEvent(Name, SsiSysFileAction_Released, Version);
}

// Each check runs only while Result is 0, so the first failure is the one answered. A locking get
// needs the write group too: with read group 1 and write group 5, a session of group 3 may read
// the file but not lock it.
void CSimSsiService::Receive(CSsiPdu_Req_FilGet& Req, CKitSession& Session, CTriRspTx& Rsp)
{
    std::string Name;
    TQmfRef<CQmfProcBuf> ImageP;
    QmfCfgFileHead Head{};
    const bool Lock = Req.Flag() != 0;
    uint32_t Result = m_Files.Resolve(Req.StringP(), &Name);
    if (Result == 0) Result = m_Files.Read(Name, &ImageP, &Head);
    if (Result == 0 && GroupOf(Session) < Head.MinReadGroup) Result = SsiRc::AccessDenied;
    if (Result == 0 && Lock && (Name == StatusFileP || GroupOf(Session) < Head.MinWriteGroup))
        Result = SsiRc::AccessDenied;
    if (Result == 0 && Lock) Result = MayLock(Session, Name);
    // The image was read before the group checks, so a refused request must drop it here or the
    // answer would carry it.
    if (Result != 0) ImageP = nullptr;
    // Every answer goes before the events of its change.
    Respond<CSsiRspTx_GetFile>(Rsp, Result, ImageP);
    if (Result == 0 && Lock) TakeLock(Session, Name, Head.DataVersion);
}

void CSimSsiService::Receive(CSsiPdu_Req_FilPut& Req, CKitSession& Session, CTriRspTx& Rsp)
{
    auto* DataP = dynamic_cast<CQmfProcBufOda*>(Req.OdaP());
    if (!DataP || DataP->Used() == 0) return Respond(Rsp, SsiRc::SysFileInvalid);
    const TQmfRef<CQmfProcBuf> ImageP = DataP->ProcBufP();
    if (ImageP->Used() > CSimSysFiles::MaxImageSize) return Respond(Rsp, SsiRc::OutOfBuffers);
    QmfCfgFileHead Given{};
    if (const uint32_t Result = SimCheckImage(ImageP, &Given)) return Respond(Rsp, Result);
    const std::string Name = Given.Name;
    if (!CSimSysFiles::ValidName(Name)) return Respond(Rsp, SsiRc::InvalidName);

    QmfCfgFileHead Stored{};
    const uint32_t Refusal = MayWrite(Session, Name, true, &Stored);
    // FileNotFound is the one refusal that lets the put go on, because the put then creates the
    // file.
    const bool New = Refusal == SsiRc::FileNotFound;
    if (Refusal != 0 && !New) return Respond(Rsp, Refusal);
    if (New && Name == StatusFileP) return Respond(Rsp, SsiRc::AccessDenied);
    // A stored file that could not be read has no version to keep to.
    const bool Readable = !New && Stored.Name[0] != '\0';
    if (Readable && Given.DataVersion != Stored.DataVersion)
        return Respond(Rsp, SsiRc::InterlockFail);
    // With stored version 5, a put that gives 5 is stored as 6, and one that gives 4 was refused
    // above as made from an outdated copy. A new file given as 3 is stored as 4.
    const uint32_t Version = (Readable ? Stored.DataVersion : Given.DataVersion) + 1;
    if (!QmfCfgSetDataVer(ImageP, Version)) return Respond(Rsp, SsiRc::SysFileInvalid);
    if (const uint32_t Result = m_Files.Write(Name, *ImageP)) return Respond(Rsp, Result);
    Session.LogEvent('i', "ssi: '%s' %s, data version %u", Name.c_str(), New ? "added" : "modified",
                     Version);
    Respond(Rsp, 0);
    FileEvent(Name, New ? SsiSysFileAction_Added : SsiSysFileAction_Modified, Version);
    const auto It = m_Locks.find(Name);
    // Releases only on request and only the session's own lock, after the event of the change
    // itself.
    if (Req.Value() != 0 && It != m_Locks.end() && It->second == &Session) Unlock(Name, Version);
}

void CSimSsiService::Receive(CSsiPdu_Req_FilLok& Req, CKitSession& Session, CTriRspTx& Rsp)
{
    std::string Name;
    QmfCfgFileHead Head{};
    uint32_t Result = m_Files.Resolve(Req.StringP(), &Name);
    // Broken is false here, so a file whose head cannot be read cannot be locked.
    if (Result == 0) Result = MayWrite(Session, Name, false, &Head);
    Respond(Rsp, Result);
    if (Result == 0) TakeLock(Session, Name, Head.DataVersion);
}

void CSimSsiService::Receive(CSsiPdu_Req_FilRel& Req, CKitSession& Session, CTriRspTx& Rsp)
{
    std::string Name;
    uint32_t Result = m_Files.Resolve(Req.StringP(), &Name);
    const auto It = m_Locks.find(Name);
    if (Result == 0 && It == m_Locks.end())
        Result = m_Files.Exists(Name) ? SsiRc::FileNotLocked : SsiRc::FileNotFound;
    // It may be followed here because a missing lock has already turned Result into an error.
    if (Result == 0 && It->second != &Session) Result = SsiRc::FileLocked;
    Respond(Rsp, Result);
    if (Result != 0) return;
    Session.LogEvent('i', "ssi: '%s' released", Name.c_str());
    Unlock(Name, VersionOf(Name));
}

void CSimSsiService::Receive(CSsiPdu_Req_FilDel& Req, CKitSession& Session, CTriRspTx& Rsp)
{
    std::string Name;
    QmfCfgFileHead Head{};
    uint32_t Result = m_Files.Resolve(Req.StringP(), &Name);
    // A file that cannot be read can still be deleted.
    if (Result == 0) Result = MayWrite(Session, Name, true, &Head);
    if (Result == 0) Result = m_Files.Remove(Name);
    Respond(Rsp, Result);
    if (Result != 0) return;
    Session.LogEvent('i', "ssi: '%s' deleted", Name.c_str());
    // Erased directly and not through Unlock, so watchers get the deletion without a release event
    // before it. MayWrite has ensured that no other session holds the lock.
    m_Locks.erase(Name);
    FileEvent(Name, SsiSysFileAction_Deleted, Head.DataVersion);
}

void CSimSsiService::Receive(CSsiPdu_Req_FilUid& Req, CKitSession&, CTriRspTx& Rsp)
{
    std::string Name;
    uint32_t Result = m_Files.Resolve(Req.StringP(), &Name);
    // Uid gives an identifier to a file that has none yet, so this query can change the index. It
    // returns 0 for a file that does not exist.
    const uint32_t Uid = Result == 0 ? m_Files.Uid(Name) : 0;
    if (Result == 0 && Uid == 0) Result = SsiRc::FileNotFound;
    Respond<CSsiRspTx_Uid>(Rsp, Result, Uid);
}

void CSimSsiService::Receive(CSsiPdu_Req_FilMon& Req, CKitSession& Session, CTriRspTx& Rsp)
{
    m_Watch[&Session].Files = Req.Value() != 0;
    Respond(Rsp, 0);
    if (Req.Value() == 0) return;
    // A session that starts watching is first told of the files already present, each with its
    // version.
    for (const std::string& Name : m_Files.Names())
        FileEvent(Name, SsiSysFileAction_Monitoring, VersionOf(Name), &Session);
}
