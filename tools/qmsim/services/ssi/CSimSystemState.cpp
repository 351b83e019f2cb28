// The simulated system's run state, active side and module states, and its status file.
#include "qmsim/services/ssi/CSimSystemState.h"

#include "Interface/SsiResultCodes.h"
#include "Qmf/CQmfCfgFile.h"
#include "Qmf/CQmfCfgValue.h"
#include "Tavrin/ModulePorts.h"

// Control requests change a few fields here and report through ChangesP and ChangedP what came of
// it. Pause, Resume and Shutdown go through SetAll, which stores the new module states; Failback
// and ForceTransfer go through Transfer, which reports restarts but stores no module state. Events
// are appended to ChangesP, so what the caller already put there stays. StatusImage encodes the
// same fields afresh on each call.
const char* SimRunText(CSimSystemState::Run State)
{
    switch (State) {
    case CSimSystemState::Run::Running:
        return "Running";
    case CSimSystemState::Run::Paused:
        return "Paused";
    case CSimSystemState::Run::Shutdown:
        return "Shutdown";
    }
    // Reached only by a value outside the enumeration.
    return "Running";
}

uint32_t SimServedModules()
{
    uint32_t Mask = 0;
    // A row for module 3 sets bit 3 (0x8), and a second row for it would change nothing. Module
    // numbers must stay below 32, since a wider shift of a 32-bit value is undefined.
    for (const auto& Row : Tavrin::QuillmorDotNet::ModulePortTable)
        Mask |= uint32_t{1} << static_cast<uint32_t>(Row.Module);
    return Mask;
}

CSimSystemState::CSimSystemState()
{
    for (const auto& Row : Tavrin::QuillmorDotNet::ModulePortTable)
        m_Modules.push_back(Module{static_cast<uint32_t>(Row.Module), SsiModuleState_Running});
}

void CSimSystemState::SetAll(SsiModuleState State, std::vector<ModuleChange>* ChangesP)
{
    for (Module& M : m_Modules) {
        // A module already in State gives no event, so a Shutdown after a Pause changes the run
        // state but reports no module.
        if (M.State == State) continue;
        M.State = State;
        ChangesP->emplace_back(M.Key, State);
    }
}

uint32_t CSimSystemState::Pause(std::vector<ModuleChange>* ChangesP, bool* ChangedP)
{
    *ChangedP = m_Run == Run::Running;
    // Only a running system pauses: after a shutdown this returns 0 and leaves the run state as it
    // is.
    if (!*ChangedP) return 0;
    m_Run = Run::Paused;
    SetAll(SsiModuleState_Stopped, ChangesP);
    return 0;
}

uint32_t CSimSystemState::Resume(std::vector<ModuleChange>* ChangesP, bool* ChangedP)
{
    *ChangedP = m_Run != Run::Running;
    if (!*ChangedP) return 0;
    // m_ShutdownMode is kept, so the status file still shows the last mode after a resume.
    m_Run = Run::Running;
    SetAll(SsiModuleState_Running, ChangesP);
    return 0;
}

// Another mode counts as a change even when already shut down: going from mode 1 to mode 2 sets
// *ChangedP but adds no events.
uint32_t CSimSystemState::Shutdown(uint32_t Mode, std::vector<ModuleChange>* ChangesP,
                                   bool* ChangedP)
{
    *ChangedP = m_Run != Run::Shutdown || m_ShutdownMode != Mode;
    m_Run = Run::Shutdown;
    m_ShutdownMode = Mode;
    SetAll(SsiModuleState_Stopped, ChangesP);
    return 0;
}

void CSimSystemState::Transfer(std::vector<ModuleChange>* ChangesP)
{
    m_PrimaryActive = !m_PrimaryActive;
    ++m_Transfers;
    // Two passes put every Restarting event before the first Running one. Stopped modules are
    // passed over, so a transfer while paused changes the side and the count without events.
    for (const Module& M : m_Modules)
        if (M.State == SsiModuleState_Running)
            ChangesP->emplace_back(M.Key, SsiModuleState_Restarting);
    for (const Module& M : m_Modules)
        if (M.State == SsiModuleState_Running)
            ChangesP->emplace_back(M.Key, SsiModuleState_Running);
}

uint32_t CSimSystemState::Failback(std::vector<ModuleChange>* ChangesP, bool* ChangedP)
{
    *ChangedP = false;
    // Checked before the side, so a system shut down on its primary answers FallbackNotReady.
    if (m_Run == Run::Shutdown) return SsiRc::FallbackNotReady;
    if (m_PrimaryActive) return SsiRc::FallbackNotPossible;
    Transfer(ChangesP);
    *ChangedP = true;
    return 0;
}

// The current side is not checked: two calls in a row end on the side they began with, with
// m_Transfers two higher.
uint32_t CSimSystemState::ForceTransfer(std::vector<ModuleChange>* ChangesP, bool* ChangedP)
{
    *ChangedP = false;
    if (m_Run == Run::Shutdown) return SsiRc::FallbackNotReady;
    Transfer(ChangesP);
    *ChangedP = true;
    return 0;
}

// Accepted in every run state, and always a change because the count grows.
uint32_t CSimSystemState::GpsReset(uint32_t Now, bool* ChangedP)
{
    ++m_GpsResets;
    m_GpsResetTime = Now;
    *ChangedP = true;
    return 0;
}

TQmfRef<CQmfProcBuf> CSimSystemState::StatusImage(uint32_t DataVersion, uint32_t Now) const
{
    // Nobody may write it: the write group is above every user group level.
    TQmfRef<CQmfCfgFile> FileP(new CQmfCfgFile("status", 0, 1, DataVersion));
    FileP->SetMinWriteGroup(0xFFFFFFFF);
    CQmfCfgNode* RootP = FileP->Root();
    *RootP->AddValue("State") = SimRunText(m_Run);
    *RootP->AddValue("ShutdownMode") = m_ShutdownMode;
    *RootP->AddValue("ActiveSide") = m_PrimaryActive ? "Primary" : "Redundant";
    *RootP->AddValue("Transfers") = m_Transfers;
    *RootP->AddValue("GpsResets") = m_GpsResets;
    *RootP->AddValue("GpsResetTime") = m_GpsResetTime;
    *RootP->AddValue("ChangeTime") = Now;
    for (const Module& M : m_Modules) {
        CQmfCfgNode* NodeP = RootP->AddChild("module", M.Key);
        *NodeP->AddValue("Name") = SsiModuleName(M.Key);
        *NodeP->AddValue("State") = uint32_t(M.State);
        *NodeP->AddValue("StateText") = Ssi_ModuleStateText(M.State);
    }
    TQmfRef<CQmfProcBuf> ImageP;
    FileP->Encode(&ImageP);
    return ImageP;
}
