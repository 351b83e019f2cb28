// CSimSsiService: the system status interface of the simulated system, one per simulator,
// shared by every port. Everything it keeps lives in the simulator's data directory:
//
//   sysfiles/NAME.img  the system files, as configuration images (see CSimSysFiles), with
//                      sysfiles/uids.cfg, their unique identifiers;
//   backups/           the only place backups are written to and restored from;
//   messages.cfg       the error texts (see CSimMessages), made on first start;
//   keys.cfg           the challenge and cipher keys (see CSimCipher), made on first start;
//   passwords.cfg      passwords changed by clients (see CSimAccounts).
//
// On first start it also makes the system files "system" (computers and modules, as module
// directories read them) and "computers" (each computer's address and modules), describing the
// simulator itself on the address it serves.
//
// Where the interface leaves the server's behaviour open, this service does the following.
//
// System files
// - Names are case-sensitive; 1 to 62 letters, digits, '_' and '-', or an identifier path
//   "/quillmor/sysfile/file_%08X" (InvalidName otherwise; FileNotFound for an unknown
//   identifier). A put takes the name from the image's header.
// - Reading needs the session's user group to be at least the file's MinReadGroup; writing,
//   locking and deleting at least its MinWriteGroup (AccessDenied).
// - Data versions: a put of an existing file must carry the data version the file has now, that
//   is, be an edit of the current file (InterlockFail otherwise); a stored file gets the next
//   version, a new file the version it carries plus one. Every event carries the version stored.
// - A lock belongs to one session: another session's get with lock, put, lock, release or delete
//   is refused with FileLocked; locking a file one holds again succeeds. Release by a session
//   that holds no lock: FileNotLocked. A put with "release" releases the lock when held. A
//   delete drops the lock. Locks of a session whose connection broke are kept while the session
//   is held for resumption; when a session ends, its locks are released (with a released event).
// - "status" is the system's state, written by the service (see CSimSystemState) with the next
//   data version at every change; a simulator starts running, on the primary computer. It can
//   be read and watched; put, lock and delete are AccessDenied. Backups leave it out.
// - Watching files (SysFile_Monitor 1) first sends a "monitoring" event for every file with
//   its version; watching modules first sends every module's state; watching alarms sends only
//   the alarms raised and cleared from then on. Events go to every watching session, the
//   requester included, after the answer to the request.
// - Images are at most 16 MiB and there are at most 4096 files (OutOfBuffers); an image that
//   does not decode is SysFileInvalid; a stored image that names another file, FileNameSkew.
//   A get reads and checks the whole stored image; a put, lock or delete only its header
//   (name, data version, groups), so a stored file whose header reads counts as readable.
//
// Alarms
// - The test alarm of level L (1 Info to 5 Fatal) has code 0x80000000 | L, module System (0)
//   and location 0; raising it again counts one more occurrence. Level 0 (Clear) clears every
//   test alarm; a level above 5 is UnsupportedRequest. Times are seconds since 1970.
// - Watchers get the raised alarm in a new-alarm event, and a cleared alarm as well, at level
//   Clear, so that a console can take it off. Clearing an unknown alarm: AlarmNotFound.
//
// Values and accounts
// - Computer index 1 (the computer of the "system" file); the compatibility number is the
//   library's own; the user group is the account's (CSimAccounts).
// - ChangePW checks the old password of the session's account (InvalidLogin when wrong) and
//   takes a new one of 1 to 15 characters, what a login carries (InvalidLogin otherwise). The
//   new password is kept only as a salted key (see CSimAccounts) and is never logged. The session
//   itself stays as it is: its client resumes it with the credentials it logged in with.
// - Error texts come from messages.cfg in the asked language, else in English; a code without
//   a text is answered "Unknown Error".
//
// Backup and restore
// - The path (or "file://" URL; another scheme is UnsupportedTransport) is relative to the
//   backup directory or an absolute path inside it; one that leaves it (absolute elsewhere,
//   "..", a symbolic link out) is AccessDenied. Missing directories below it are made.
// - The module mask must select at least one simulated module (ModuleNotFound). The system
//   files belong to the System module (bit 0): a backup holds them and their identifiers when
//   the mask has it. A restore replaces every system file with the backup's when both the
//   backup's mask and the request's have it; files not in the backup are deleted. A restore is
//   refused with FileLocked while any file is locked. Restored files that exist get a data
//   version above the one they replace, so copies read before the restore are stale; watchers
//   get the deleted, added and modified events.
// - Both run to the end before the answer; nothing runs concurrently, so BackupBusy is never
//   answered.
//
// Unknown identifiers are answered UnrecognizedPdu, answers and events sent as requests
// UnexpectedRequest; a request whose PDU could not be allocated, or whose data was dropped,
// OutOfBuffers.
#pragma once

#include "Interface/CSsiRspTx.h"
#include "Interface/SsiPdu.h"
#include "Interface/SsiSysFile.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/TQmfRef.h"
#include "qmsim/CSimService.h"
#include "qmsim/services/ssi/CSimAlarmTable.h"
#include "qmsim/services/ssi/CSimCipher.h"
#include "qmsim/services/ssi/CSimMessages.h"
#include "qmsim/services/ssi/CSimSysFiles.h"
#include "qmsim/services/ssi/CSimSystemState.h"

#include <cstdint>
#include <map>
#include <new>
#include <string>
#include <vector>

class CSimSsiService : public CSimServiceState
{
public:
    static constexpr const char* StatusFileP = "status";
    static constexpr uint32_t ComputerIndex = 1;

    // Throws std::runtime_error when the data directory cannot be used.
    explicit CSimSsiService(const SimServiceContext& Context);

    bool Answer(CKitSession& Session, CTriPdu& Request, CTriRspTx& Responder) override;
    void Ended(CKitSession& Session) override;

private:
    struct Watch
    {
        bool Files = false;
        bool Modules = false;
        bool Alarms = false;
    };
    // Seconds since 1970, the time of alarms, status and backups.
    static uint32_t Now();

    // The responder of kind RspT answers with Args; nothing is sent when it cannot be made.
    template <typename RspT, typename... Args> void Respond(CTriRspTx& Rsp, const Args&... A);
    void Respond(CTriRspTx& Rsp, uint32_t Result);

    friend struct ::IfDispatchAccess;

    // Each request of the table by its class (see TIfDispatch). System files
    // (CSimSsiServiceFiles.cpp).
    void Receive(CSsiPdu_Req_FilGet& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CSsiPdu_Req_FilPut& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CSsiPdu_Req_FilLok& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CSsiPdu_Req_FilRel& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CSsiPdu_Req_FilDel& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CSsiPdu_Req_FilUid& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CSsiPdu_Req_FilMon& Req, CKitSession& Session, CTriRspTx& Rsp);
    // The checks of a lock, put or delete of Name by Session: 0 or the refusal; *HeadP is the
    // stored file's header, the only part read. With Broken, a file whose header cannot be read
    // may be written (its header is then empty).
    uint32_t MayWrite(CKitSession& Session, const std::string& Name, bool Broken,
                      QmfCfgFileHead* HeadP);
    // FileLocked when another session holds the lock of Name.
    uint32_t MayLock(CKitSession& Session, const std::string& Name) const;
    // Session takes the lock of Name (when nobody holds it), with its event.
    void TakeLock(CKitSession& Session, const std::string& Name, uint32_t Version);
    // Releases the lock of Name, with its event.
    void Unlock(const std::string& Name, uint32_t Version);
    uint32_t VersionOf(const std::string& Name) const;
    uint32_t GroupOf(const CKitSession& Session) const;
    void WriteStatus();

    // Alarms, values, accounts, control, cipher, backup (CSimSsiServiceSystem.cpp).
    void Receive(CSsiPdu_Req_ModMon& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CSsiPdu_Req_AlmMon& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CSsiPdu_Req_AlmClr& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CSsiPdu_Req_AlmGet& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CSsiPdu_Req_AlmTest& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CSsiPdu_Req_GetCompIndex& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CSsiPdu_Req_GetCompatibilityNumber& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CSsiPdu_Req_VerifyUserGroup& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CSsiPdu_Req_ChangePW& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CSsiPdu_Req_ErrMsg& Req, CKitSession& Session, CTriRspTx& Rsp);
    template <uint32_t (CSimSystemState::*Op)(std::vector<CSimSystemState::ModuleChange>*, bool*)>
    void Control(CKitSession& Session, const char* WhatP, CTriRspTx& Rsp);
    void Receive(CSsiPdu_Req_SystemPause& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CSsiPdu_Req_SystemResume& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CSsiPdu_Req_Failback& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CSsiPdu_Req_ForceTransfer& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CSsiPdu_Req_SystemShutdown& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CSsiPdu_Req_GpsFactoryReset& Req, CKitSession& Session, CTriRspTx& Rsp);
    // The control change is printed, the status rewritten, the module events sent.
    void Changed(CKitSession& Session, const char* WhatP,
                 const std::vector<CSimSystemState::ModuleChange>& Changes, bool StatusChanged);
    void Receive(CSsiPdu_Req_Challenge& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CSsiPdu_Req_Encrypt& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CSsiPdu_Req_Decrypt& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Crypt(CTriPdu& Req, uint32_t KeyNum, bool Encipher, CTriRspTx& Rsp);
    void Receive(CSsiPdu_Req_SystemBackup& Req, CKitSession& Session, CTriRspTx& Rsp);
    void Receive(CSsiPdu_Req_SystemRestore& Req, CKitSession& Session, CTriRspTx& Rsp);
    // The restore from the backup at Path: 0 once answered, or the refusal (not answered).
    uint32_t DoRestore(CKitSession& Session, const std::string& Path, uint32_t Mask,
                       CTriRspTx& Rsp);

    // Events to every watching session (or only to OnlyP), after what was answered so far.
    void FileEvent(const std::string& Name, SsiSysFileAction Action, uint32_t Version,
                   CKitSession* OnlyP = nullptr);
    void ModuleEvents(const std::vector<CSimSystemState::ModuleChange>& Changes,
                      CKitSession* OnlyP = nullptr);
    void AlarmEvent(const SsiAlarm& Alarm);
    // Posts the event Make() gives (null: none) to each session watching Flag (or to OnlyP).
    template <typename MakeFn> void ToWatchers(bool Watch::*Flag, CKitSession* OnlyP, MakeFn Make);

    CSimulator& m_Sim;
    TQmfRef<CQmfPool> m_PoolP;
    CSimSysFiles m_Files;
    std::string m_BackupDir;
    CSimMessages m_Messages;
    CSimCipher m_Cipher;
    CSimAlarmTable m_Alarms;
    CSimSystemState m_System;
    std::map<CKitSession*, Watch> m_Watch;
    std::map<std::string, CKitSession*> m_Locks;
};

template <typename RspT, typename... Args>
void CSimSsiService::Respond(CTriRspTx& Rsp, const Args&... A)
{
    try {
        TQmfRef<RspT> ResponderP(new (m_PoolP.Get()) RspT(m_PoolP, &Rsp));
        ResponderP->Respond(A...);
    } catch (const std::bad_alloc&) {
        // Unanswered: the client's request runs into its time-out.
    }
}
