// CSimSystemState: what the simulated system is doing, as the control requests change it: run
// state (running, paused, shut down), the side that is active (primary or redundant computer),
// the state of each module, and the GPS receiver's resets. It is shown to clients as the
// read-only system file "status" and, state by state, in module events.
//
// - Pause stops every module (Stopped); Resume starts them again (Running), also after a
//   shutdown. Shutdown stops every module and keeps its mode, which only the server gives a
//   meaning: every mode stops. A request for the state the system is in changes nothing.
// - ForceTransfer moves the active side to the other computer; Failback moves it back to the
//   primary (FallbackNotPossible when the primary is active). Neither is possible while the
//   system is shut down (FallbackNotReady). Running modules restart on the new side: each
//   reports Restarting, then Running.
// - GpsFactoryReset counts a reset and its time; the modules are not affected.
#pragma once

#include "Interface/SsiModule.h"
#include "Qmf/CQmfProcBuf.h"
#include "Qmf/TQmfRef.h"

#include <cstdint>
#include <utility>
#include <vector>

class CSimSystemState
{
public:
    enum class Run
    {
        Running,
        Paused,
        Shutdown,
    };
    // A module event: the module's key (its module identifier) and its new state.
    using ModuleChange = std::pair<uint32_t, SsiModuleState>;
    struct Module
    {
        uint32_t Key;
        SsiModuleState State;
    };

    // The modules of the port table, running, with the primary computer active.
    CSimSystemState();

    // Each returns 0 or the refusal code; module events go to *ChangesP, and *ChangedP tells
    // whether anything of the status changed.
    uint32_t Pause(std::vector<ModuleChange>* ChangesP, bool* ChangedP);
    uint32_t Resume(std::vector<ModuleChange>* ChangesP, bool* ChangedP);
    uint32_t Shutdown(uint32_t Mode, std::vector<ModuleChange>* ChangesP, bool* ChangedP);
    uint32_t Failback(std::vector<ModuleChange>* ChangesP, bool* ChangedP);
    uint32_t ForceTransfer(std::vector<ModuleChange>* ChangesP, bool* ChangedP);
    uint32_t GpsReset(uint32_t Now, bool* ChangedP);

    Run RunState() const { return m_Run; }
    bool PrimaryActive() const { return m_PrimaryActive; }
    const std::vector<Module>& Modules() const { return m_Modules; }

    // The image of the status file with DataVersion. Throws std::bad_alloc or CQmfException.
    TQmfRef<CQmfProcBuf> StatusImage(uint32_t DataVersion, uint32_t Now) const;

private:
    // Every module to State, with an event for each one that changes.
    void SetAll(SsiModuleState State, std::vector<ModuleChange>* ChangesP);
    // The active side changes; running modules restart there.
    void Transfer(std::vector<ModuleChange>* ChangesP);

    Run m_Run = Run::Running;
    uint32_t m_ShutdownMode = 0;
    bool m_PrimaryActive = true;
    uint32_t m_Transfers = 0;
    uint32_t m_GpsResets = 0;
    uint32_t m_GpsResetTime = 0;
    std::vector<Module> m_Modules;
};

// "Running", "Paused" or "Shutdown".
const char* SimRunText(CSimSystemState::Run State);
// The modules the simulator serves, those of the port table, as a mask (bit N for module N).
uint32_t SimServedModules();
