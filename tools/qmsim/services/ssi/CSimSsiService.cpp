// The simulated system status interface: its files in the data directory, the routing of each
// request to its handler, the watching sessions and the events sent to them.
#include "qmsim/services/ssi/CSimSsiService.h"

#include "Interface/CSsiRspTx.h"
#include "Interface/SsiResultCodes.h"
#include "Interface/TIfDispatch.h"
#include "Qmf/CQmfTrashPdu.h"
#include "ZerER/TriStart.h"
#include "qmsim/CSimulator.h"
#include "qmsim/SimFiles.h"
#include "qmsim/services/ssi/SimSeedFiles.h"
#include "serverkit/CKitSession.h"

#include <ctime>
#include <new>

// Members are built before the body runs, so the message and key files have been read, or made, by
// the time their notes are printed here. An exception from the key file ends the construction.
CSimSsiService::CSimSsiService(const SimServiceContext& Context)
    : m_Sim(Context.Sim), m_PoolP(Context.Sim.PoolP()), m_Files(Context.DataDir + "/sysfiles"),
      m_BackupDir(Context.DataDir + "/backups"),
      m_Messages(Context.DataDir + "/" + CSimMessages::FileNameP),
      m_Cipher(Context.DataDir + "/" + CSimCipher::FileNameP)
{
    SimMakeDirectory(m_BackupDir);
    for (const std::string* NoteP : {&m_Messages.Note(), &m_Cipher.Note()})
        if (!NoteP->empty()) m_Sim.Print("qmsim: " + *NoteP);
    const std::pair<const char*, TQmfRef<CQmfProcBuf>> Seeds[] = {
        {"system", SimSystemFileImage(Context.Address)},
        {"computers", SimComputersFileImage(Context.Address)},
    };
    for (const auto& [Name, ImageP] : Seeds) {
        // A file that exists is left alone, so changes made to it by clients survive a restart.
        if (m_Files.Exists(Name)) continue;
        if (m_Files.Write(Name, *ImageP) != 0)
            throw std::runtime_error(m_Files.PathOf(Name) + ": cannot be written");
        m_Sim.Print("qmsim: made the system file " + m_Files.PathOf(Name));
    }
    // Unlike the two seed files, the status is written at every start.
    WriteStatus();
}

// False leaves an unknown identifier to the caller; every other request is dealt with here. The
// unusable ones are sorted out first, so no handler sees a request that was dropped or truncated.
bool CSimSsiService::Answer(CKitSession& Session, CTriPdu& Request, CTriRspTx& Responder)
{
    if (dynamic_cast<CSsiPdu_Unrecognized*>(&Request)) return false;
    if (dynamic_cast<CQmfTrashPdu*>(&Request) || Request.OdaTrunc()) {
        Respond(Responder, SsiRc::OutOfBuffers);
        return true;
    }
    if (TIfDispatch<SsiPduTypes>::Call(*this, Request, Session, Responder)) return true;
    // An answer's or an event's identifier, sent as a request.
    Respond(Responder, SsiRc::UnexpectedRequest);
    return true;
}

void CSimSsiService::Ended(CKitSession& Session)
{
    // The session stops watching before its locks go, so the released events below are not posted
    // to it.
    m_Watch.erase(&Session);
    // The names are collected first because Unlock takes entries out of m_Locks, which must not
    // happen while the loop walks it.
    std::vector<std::string> Held;
    for (const auto& [Name, HolderP] : m_Locks)
        if (HolderP == &Session) Held.push_back(Name);
    for (const std::string& Name : Held) {
        Session.LogEvent('i', "ssi: lock of '%s' released: the session ended", Name.c_str());
        Unlock(Name, VersionOf(Name));
    }
}

uint32_t CSimSsiService::Now()
{
    // 32 bits of seconds last until the year 2106.
    return uint32_t(std::time(nullptr));
}

void CSimSsiService::Respond(CTriRspTx& Rsp, uint32_t Result)
{
    // The explicit template argument selects the template in the header; without it this overload
    // would call itself.
    Respond<CSsiRspTx_General>(Rsp, Result);
}

// Make runs once per session, so each gets a PDU of its own, and a failed allocation costs only
// that session its event.
template <typename MakeFn>
void CSimSsiService::ToWatchers(bool Watch::*Flag, CKitSession* OnlyP, MakeFn Make)
{
    for (const auto& [SessionP, W] : m_Watch) {
        // OnlyP narrows the choice but does not replace the flag: a session must already be
        // watching to get its first events.
        if (!(W.*Flag) || (OnlyP && SessionP != OnlyP)) continue;
        try {
            if (TQmfRef<CTriPdu> EventP = Make()) SessionP->PostReq(EventP, nullptr);
        } catch (const std::bad_alloc&) {
            // An event that cannot be made is not sent.
        }
    }
}

void CSimSsiService::FileEvent(const std::string& Name, SsiSysFileAction Action, uint32_t Version,
                               CKitSession* OnlyP)
{
    // Capturing by reference is enough, since ToWatchers calls the lambda before it returns.
    ToWatchers(&Watch::Files, OnlyP, [&] {
        return TQmfRef<CTriPdu>(new (m_PoolP.Get()) CSsiPdu_Evt_FilEvent(
            Name.c_str(), uint8_t(Action), Version, DummyArg{}, Tri_CurrentTime()));
    });
}

void CSimSsiService::ModuleEvents(const std::vector<CSimSystemState::ModuleChange>& Changes,
                                  CKitSession* OnlyP)
{
    // Changes are the outer loop, so every watcher is posted them in the order they are listed.
    for (const CSimSystemState::ModuleChange& Change : Changes) {
        ToWatchers(&Watch::Modules, OnlyP, [&] {
            return TQmfRef<CTriPdu>(new (m_PoolP.Get()) CSsiPdu_Evt_ModEvent(
                Change.first, Change.second, DummyArg{}, Tri_CurrentTime()));
        });
    }
}

// Each watcher gets a summary holding just this one alarm, built in host order and then encoded.
void CSimSsiService::AlarmEvent(const SsiAlarm& Alarm)
{
    ToWatchers(&Watch::Alarms, nullptr, [&] {
        TQmfRef<CSsiAlarmSummary> SummaryP = SimAlarmSummary({Alarm}, m_PoolP.Get());
        // A null event makes ToWatchers skip the session, so a summary that cannot be made or
        // encoded is not sent.
        if (!SummaryP || !SummaryP->Encode()) return TQmfRef<CTriPdu>();
        return TQmfRef<CTriPdu>(new (m_PoolP.Get()) CSsiPdu_Evt_NewAlm(
            0, TQmfRef<CTriOda>(SummaryP.Get()), DummyArg{}, Tri_CurrentTime()));
    });
}
