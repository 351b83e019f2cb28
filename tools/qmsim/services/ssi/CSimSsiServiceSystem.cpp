// The simulated system status interface: alarms, system values, password change, error texts,
// system control, challenge and cipher requests, backup and restore.
#include "Interface/CSsiRspTx.h"
#include "Interface/SsiResultCodes.h"
#include "Qmf/CQmfSegOda.h"
#include "Tavrin/QuillmorFramework.h"
#include "qmsim/CSimulator.h"
#include "qmsim/services/ssi/CSimSsiService.h"
#include "qmsim/services/ssi/SimBackup.h"
#include "qmsim/services/ssi/SimConfinedPath.h"
#include "serverkit/CKitSession.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <set>

namespace {

// Carries out requests on modules, alarms, passwords, the run state, enciphered data and backups,
// mostly by calling the service's state objects and turning their result into an answer. Pause,
// resume, failback and transfer go through Control, which runs one CSimSystemState operation,
// answers, and passes the outcome to Changed; shutdown and GPS reset call Changed themselves.
// Changed rewrites the status file before it sends module events. Encrypt and Decrypt share Crypt.
// Restore collects its file events while it replaces the files and sends them after its answer.
constexpr uint32_t SystemModuleBit = 1;

// The account name can be null, and a std::string must not be built from null, so a session
// without one shows as ''.
std::string Who(const CKitSession& Session)
{
    return std::string("'") + (Session.AcctIDP() ? Session.AcctIDP() : "") + "'";
}

} // namespace

void CSimSsiService::Receive(CSsiPdu_Req_ModMon& Req, CKitSession& Session, CTriRspTx& Rsp)
{
    m_Watch[&Session].Modules = Req.Value() != 0;
    Respond(Rsp, 0);
    if (Req.Value() == 0) return;
    // The present state of the modules is sent in the same form as a change, so that later changes
    // have a starting point.
    std::vector<CSimSystemState::ModuleChange> Current;
    for (const CSimSystemState::Module& M : m_System.Modules())
        Current.emplace_back(M.Key, M.State);
    ModuleEvents(Current, &Session);
}

// Unlike the module and file watches, this sends nothing about the present state; AlmGet returns
// the alarms that exist.
void CSimSsiService::Receive(CSsiPdu_Req_AlmMon& Req, CKitSession& Session, CTriRspTx& Rsp)
{
    m_Watch[&Session].Alarms = Req.Value() != 0;
    Respond(Rsp, 0);
}

void CSimSsiService::Receive(CSsiPdu_Req_AlmClr& Req, CKitSession& Session, CTriRspTx& Rsp)
{
    SsiAlarmKey Key{};
    Req.Value(&Key);
    SsiAlarm Cleared{};
    // An unknown key ends here, with neither log entry nor event.
    if (!m_Alarms.Clear(Key, Now(), &Cleared)) return Respond(Rsp, SsiRc::AlarmNotFound);
    char Text[SsiAlarmKey::IdentitySize];
    Session.LogEvent('i', "ssi: alarm %s cleared", Key.Identity(Text, sizeof Text));
    Respond(Rsp, 0);
    AlarmEvent(Cleared);
}

void CSimSsiService::Receive(CSsiPdu_Req_AlmGet&, CKitSession&, CTriRspTx& Rsp)
{
    TQmfRef<CSsiAlarmSummary> SummaryP = SimAlarmSummary(m_Alarms.Alarms(), m_PoolP.Get());
    // A null summary is reported as a lack of buffers.
    Respond<CSsiRspTx_GetAlarm>(Rsp, SummaryP ? 0 : SsiRc::OutOfBuffers, SummaryP);
}

// A level other than clear raises the test alarm of that level. The clear level goes through the
// test alarms of all levels and collects those that Clear accepted: with two of them raised, two
// events follow, and with none raised the request still succeeds without an event.
void CSimSsiService::Receive(CSsiPdu_Req_AlmTest& Req, CKitSession& Session, CTriRspTx& Rsp)
{
    const uint32_t Level = Req.Value();
    if (Level > SsiLevel_Fatal) return Respond(Rsp, SsiRc::UnsupportedRequest);
    // Collected first, because the events must wait until the answer is out.
    std::vector<SsiAlarm> Changed;
    SsiAlarm Alarm{};
    if (Level == SsiLevel_Clear) {
        for (uint32_t L = SsiLevel_Info; L <= SsiLevel_Fatal; ++L)
            if (m_Alarms.Clear(SsiAlarmKey{SimTestAlarmCode(L), 0, 0}, Now(), &Alarm))
                Changed.push_back(Alarm);
    } else {
        if (!m_Alarms.Raise(SsiAlarmKey{SimTestAlarmCode(Level), 0, 0}, uint8_t(Level), Now(),
                            &Alarm))
            return Respond(Rsp, SsiRc::OutOfBuffers);
        Changed.push_back(Alarm);
    }
    Session.LogEvent('i', "ssi: test alarm of level %u", Level);
    Respond(Rsp, 0);
    for (const SsiAlarm& A : Changed)
        AlarmEvent(A);
}

void CSimSsiService::Receive(CSsiPdu_Req_GetCompIndex&, CKitSession&, CTriRspTx& Rsp)
{
    Respond<CSsiRspTx_GetCompIndex>(Rsp, 0u, ComputerIndex);
}

void CSimSsiService::Receive(CSsiPdu_Req_GetCompatibilityNumber&, CKitSession&, CTriRspTx& Rsp)
{
    const auto Number =
        uint32_t(Tavrin::QuillmorDotNet::QuillmorFramework::GetCompatibilityNumber());
    Respond<CSsiRspTx_GetCompatibilityNumber>(Rsp, 0u, Number);
}

void CSimSsiService::Receive(CSsiPdu_Req_VerifyUserGroup&, CKitSession& Session, CTriRspTx& Rsp)
{
    const uint32_t Group = GroupOf(Session);
    // Group 0 stands for no valid login; other values are returned as success.
    Respond<CSsiRspTx_VerifyUserGroup>(Rsp, Group ? 0 : SsiRc::InvalidLogin, Group);
}

void CSimSsiService::Receive(CSsiPdu_Req_ChangePW& Req, CKitSession& Session, CTriRspTx& Rsp)
{
    const char* UserP = Session.AcctIDP() ? Session.AcctIDP() : "";
    // Measured once, while the text is still there, and used for both the length check and the
    // wipe.
    const size_t NewLen = std::strlen(Req.String2P());
    uint32_t Result = 0;
    // The old password must match and the new one must have 1 to MaxText characters. These
    // failures share one result code, so the answer does not tell which check failed.
    if (!m_Sim.Accounts().Check(UserP, Req.String1P()) || NewLen == 0 ||
        NewLen > CSimAccounts::MaxText)
        Result = SsiRc::InvalidLogin;
    if (Result == 0 && !m_Sim.Accounts().SetPassword(UserP, Req.String2P()))
        Result = SsiRc::InvalidLogin;
    // The PDU's copies of both passwords go now, whatever the outcome.
    OPENSSL_cleanse(const_cast<char*>(Req.String1P()), std::strlen(Req.String1P()));
    // OPENSSL_cleanse is used because a plain memset of memory that is not read again may be
    // optimised away.
    OPENSSL_cleanse(const_cast<char*>(Req.String2P()), NewLen);
    // Failing to save is only logged. The running simulator already uses the new password, so the
    // request still counts as done.
    if (Result == 0 &&
        !m_Sim.Accounts().SaveChanged(m_Sim.DataDir() + "/" + CSimAccounts::ChangedFileNameP)) {
        Session.LogEvent('e', "ssi: the changed password of '%s' cannot be kept on disk", UserP);
    }
    Session.LogEvent('i', "ssi: password change for '%s': %s", UserP, Result ? "refused" : "done");
    Respond(Rsp, Result);
}

void CSimSsiService::Receive(CSsiPdu_Req_ErrMsg& Req, CKitSession&, CTriRspTx& Rsp)
{
    Respond<CSsiRspTx_Message>(Rsp, 0u, m_Messages.Text(Req.Value1(), Req.Value2()).c_str());
}

// Without a status change nothing is printed, written or sent, even if Changes has entries.
// Otherwise the status file goes first, so its file event precedes the module events.
void CSimSsiService::Changed(CKitSession& Session, const char* WhatP,
                             const std::vector<CSimSystemState::ModuleChange>& Changes,
                             bool StatusChanged)
{
    if (!StatusChanged) return;
    m_Sim.Print("qmsim: " + Who(Session) + " " + WhatP + ": the system is " +
                SimRunText(m_System.RunState()) + ", the " +
                (m_System.PrimaryActive() ? "primary" : "redundant") + " computer active");
    WriteStatus();
    ModuleEvents(Changes);
}

// Op is a template argument, so an operation must have exactly this signature to be used here. A
// refused operation is answered with its code and leaves the status file alone.
template <uint32_t (CSimSystemState::*Op)(std::vector<CSimSystemState::ModuleChange>*, bool*)>
void CSimSsiService::Control(CKitSession& Session, const char* WhatP, CTriRspTx& Rsp)
{
    std::vector<CSimSystemState::ModuleChange> Changes;
    bool StatusChanged = false;
    const uint32_t Result = (m_System.*Op)(&Changes, &StatusChanged);
    Respond(Rsp, Result);
    if (Result == 0) Changed(Session, WhatP, Changes, StatusChanged);
}

void CSimSsiService::Receive(CSsiPdu_Req_SystemPause&, CKitSession& Session, CTriRspTx& Rsp)
{
    Control<&CSimSystemState::Pause>(Session, "SystemPause", Rsp);
}

void CSimSsiService::Receive(CSsiPdu_Req_SystemResume&, CKitSession& Session, CTriRspTx& Rsp)
{
    Control<&CSimSystemState::Resume>(Session, "SystemResume", Rsp);
}

void CSimSsiService::Receive(CSsiPdu_Req_Failback&, CKitSession& Session, CTriRspTx& Rsp)
{
    Control<&CSimSystemState::Failback>(Session, "Failback", Rsp);
}

void CSimSsiService::Receive(CSsiPdu_Req_ForceTransfer&, CKitSession& Session, CTriRspTx& Rsp)
{
    Control<&CSimSystemState::ForceTransfer>(Session, "ForceTransfer", Rsp);
}

void CSimSsiService::Receive(CSsiPdu_Req_SystemShutdown& Req, CKitSession& Session, CTriRspTx& Rsp)
{
    std::vector<CSimSystemState::ModuleChange> Changes;
    bool StatusChanged = false;
    // No result is taken from the shutdown, so the answer is 0 even when nothing changed; Changed
    // then returns at once.
    m_System.Shutdown(Req.Value(), &Changes, &StatusChanged);
    Respond(Rsp, 0);
    Changed(Session, "SystemShutdown", Changes, StatusChanged);
}

void CSimSsiService::Receive(CSsiPdu_Req_GpsFactoryReset&, CKitSession& Session, CTriRspTx& Rsp)
{
    bool StatusChanged = false;
    m_System.GpsReset(Now(), &StatusChanged);
    Respond(Rsp, 0);
    // There are no module changes to pass on, so the effect shows only in the status file and its
    // event.
    Changed(Session, "GpsFactoryReset", {}, StatusChanged);
}

void CSimSsiService::Receive(CSsiPdu_Req_Challenge& Req, CKitSession&, CTriRspTx& Rsp)
{
    std::vector<uint8_t> Answer;
    const CTriOda* DataP = Req.OdaP();
    // A request without data is treated as a failed challenge.
    const uint32_t Result = DataP ? m_Cipher.Challenge(DataP->DataP(), DataP->Used(), &Answer)
                                  : SsiRc::ChallengeMismatch;
    if (Result != 0) return Respond(Rsp, Result);
    try {
        TQmfRef<CTriOda> OutP(new (m_PoolP.Get()) CQmfSegOda(uint32_t(Answer.size()), m_PoolP));
        std::memcpy(OutP->DataP(), Answer.data(), Answer.size());
        Respond<CSsiRspTx_Challenge>(Rsp, OutP);
    } catch (const std::bad_alloc&) {
        Respond(Rsp, SsiRc::OutOfBuffers);
    }
}

// Result starts as the code for a request without data. Otherwise exactly one of the two cipher
// calls replaces it, chosen by Encipher.
void CSimSsiService::Crypt(CTriPdu& Req, uint32_t KeyNum, bool Encipher, CTriRspTx& Rsp)
{
    std::vector<uint8_t> Out;
    const CTriOda* DataP = Req.OdaP();
    uint32_t Result = SsiRc::FileMissing;
    if (DataP && Encipher) Result = m_Cipher.Encrypt(KeyNum, DataP->DataP(), DataP->Used(), &Out);
    if (DataP && !Encipher) Result = m_Cipher.Decrypt(KeyNum, DataP->DataP(), DataP->Used(), &Out);
    // An empty output is refused as well, so the copy below has at least one byte.
    if (Result == 0 && Out.empty()) Result = SsiRc::FileMissing;
    if (Result != 0) return Respond(Rsp, Result);
    try {
        TQmfRef<CTriOda> OutP(new (m_PoolP.Get()) CQmfSegOda(uint32_t(Out.size()), m_PoolP));
        std::memcpy(OutP->DataP(), Out.data(), Out.size());
        // After a decrypt Out holds plain text, so it is wiped as soon as the answer buffer has
        // its copy.
        OPENSSL_cleanse(Out.data(), Out.size());
        Respond<CSsiRspTx_Crypt>(Rsp, 0u, OutP);
    } catch (const std::bad_alloc&) {
        Respond(Rsp, SsiRc::OutOfBuffers);
    }
}

void CSimSsiService::Receive(CSsiPdu_Req_Encrypt& Req, CKitSession&, CTriRspTx& Rsp)
{
    Crypt(Req, Req.Value(), true, Rsp);
}

void CSimSsiService::Receive(CSsiPdu_Req_Decrypt& Req, CKitSession&, CTriRspTx& Rsp)
{
    Crypt(Req, Req.Value(), false, Rsp);
}

void CSimSsiService::Receive(CSsiPdu_Req_SystemBackup& Req, CKitSession& Session, CTriRspTx& Rsp)
{
    std::string Path;
    uint32_t Result = SimConfinedPath(m_BackupDir, Req.StringP(), &Path);
    // At least one requested module must be served here; a mask of 0 therefore gives
    // ModuleNotFound.
    if (Result == 0 && (Req.Value() & SimServedModules()) == 0) Result = SsiRc::ModuleNotFound;
    SimBackup Copy;
    Copy.ModuleMask = Req.Value();
    Copy.Created = Now();
    // Only this bit brings files into the backup. A mask with other served modules alone writes a
    // backup without files.
    if (Result == 0 && (Req.Value() & SystemModuleBit)) {
        for (const std::string& Name : m_Files.Names()) {
            // The simulator produces the status file itself, so it is left out here, and DoRestore
            // skips it too.
            if (Name == StatusFileP) continue;
            SimBackupFile File;
            File.Name = Name;
            // Kept so that a restore can give the file back the identifier that clients may know
            // it by.
            File.Uid = m_Files.Uid(Name);
            QmfCfgFileHead Head{};
            Result = m_Files.Read(Name, &File.Image, &Head);
            // One unreadable file ends the backup, and nothing is written because SimWriteBackup
            // needs a Result of 0.
            if (Result != 0) break;
            Copy.Files.push_back(std::move(File));
        }
    }
    if (Result == 0) Result = SimWriteBackup(Path, Copy);
    Session.LogEvent('i', "ssi: backup to '%s': %08X", Req.StringP(), Result);
    if (Result == 0)
        m_Sim.Print("qmsim: " + Who(Session) + " backed up " + std::to_string(Copy.Files.size()) +
                    " system files to " + Path);
    Respond(Rsp, Result);
}

void CSimSsiService::Receive(CSsiPdu_Req_SystemRestore& Req, CKitSession& Session, CTriRspTx& Rsp)
{
    std::string Path;
    uint32_t Result = SimConfinedPath(m_BackupDir, Req.StringP(), &Path);
    if (Result == 0) Result = DoRestore(Session, Path, Req.Value(), Rsp);
    Session.LogEvent('i', "ssi: restore from '%s': %08X", Req.StringP(), Result);
    // On success DoRestore has already answered, since its events have to follow the answer. Only
    // failures are answered here, so that each request gets one answer.
    if (Result != 0) Respond(Rsp, Result);
}

// Replaces the stored system files by those of the backup: writes the files it contains, removes
// the others, then sets the identifiers. A non-zero return means that no answer was sent yet.
uint32_t CSimSsiService::DoRestore(CKitSession& Session, const std::string& Path, uint32_t Mask,
                                   CTriRspTx& Rsp)
{
    SimBackup Copy;
    if (const uint32_t Result = SimReadBackup(Path, &Copy)) return Result;
    // A module must be requested, contained in the backup and served. A request of 3 against a
    // backup of mask 1 leaves 1, if that bit is served.
    const uint32_t Both = Mask & Copy.ModuleMask & SimServedModules();
    if (Both == 0) return SsiRc::ModuleNotFound;
    if (!(Both & SystemModuleBit)) {
        // The modules asked for keep nothing in the simulator.
        Respond(Rsp, 0);
        return 0;
    }
    // A restore can change or remove any file, so a single lock stops it, even one held by the
    // session that asks.
    if (!m_Locks.empty()) return SsiRc::FileLocked;

    // One event held back until the answer is sent. The version is stored because that of a
    // deleted file can no longer be read.
    struct Step
    {
        std::string Name;
        SsiSysFileAction Action;
        uint32_t Version;
    };
    std::vector<Step> Steps;
    std::map<std::string, uint32_t> Uids;
    std::set<uint32_t> Taken;
    for (SimBackupFile& File : Copy.Files) {
        if (File.Name == StatusFileP) continue;
        const bool Exists = m_Files.Exists(File.Name);
        QmfCfgFileHead Head{};
        QmfCfgGetHead(File.Image, &Head, false);
        uint32_t Version = Head.DataVersion;
        // An existing file must get a higher version than before, so that a put based on the old
        // copy fails its version check. Backup version 4 over stored 9 gives 10; backup version 12
        // over stored 9 stays 12.
        if (Exists) Version = std::max(Version, VersionOf(File.Name) + 1);
        QmfCfgSetDataVer(File.Image, Version);
        if (m_Files.Write(File.Name, *File.Image) != 0) return SsiRc::FileIoError;
        Steps.push_back(
            {File.Name, Exists ? SsiSysFileAction_Modified : SsiSysFileAction_Added, Version});
        Uids[File.Name] = File.Uid;
        Taken.insert(File.Uid);
    }
    for (const std::string& Name : m_Files.Names()) {
        if (Name == StatusFileP || Uids.count(Name)) continue;
        // Must be read before the removal; afterwards VersionOf would give 0.
        const uint32_t Version = VersionOf(Name);
        if (m_Files.Remove(Name) != 0) return SsiRc::FileIoError;
        Steps.push_back({Name, SsiSysFileAction_Deleted, Version});
    }
    // The status file keeps its identifier unless the backup gave it to a file.
    const auto Status = m_Files.Uids().find(StatusFileP);
    // SetUids replaces the whole index, so the status file has to be listed to keep its number. If
    // a restored file took that number, the status file is left out and gets a new one when next
    // asked for.
    if (Status != m_Files.Uids().end() && !Taken.count(Status->second))
        Uids[StatusFileP] = Status->second;
    if (!m_Files.SetUids(Uids)) return SsiRc::FileIoError;
    m_Sim.Print("qmsim: " + Who(Session) + " restored " + std::to_string(Copy.Files.size()) +
                " system files from " + Path);
    Respond(Rsp, 0);
    for (const Step& S : Steps)
        FileEvent(S.Name, S.Action, S.Version);
    return 0;
}
