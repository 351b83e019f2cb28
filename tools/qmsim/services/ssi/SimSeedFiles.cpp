// The first system files of a new simulator.
#include "qmsim/services/ssi/SimSeedFiles.h"

#include "Interface/SsiModule.h"
#include "Qmf/CQmfCfgFile.h"
#include "Qmf/CQmfCfgValue.h"
#include "Tavrin/ModulePorts.h"
#include "qmsim/services/ssi/CSimSystemState.h"

namespace {

// Builds two configuration trees in memory from these numbers, the caller's address and the module
// port table, and returns them encoded. The numbers tie the trees together: the Esn values in
// "system" are the node indexes in "computers", and each module names its computer by the index
// Computer.
constexpr uint32_t Computer = 1;
constexpr uint32_t PrimaryEsn = 1;
constexpr uint32_t RedundantEsn = 2;

TQmfRef<CQmfProcBuf> Encoded(CQmfCfgFile& File)
{
    TQmfRef<CQmfProcBuf> ImageP;
    File.Encode(&ImageP);
    return ImageP;
}

} // namespace

TQmfRef<CQmfProcBuf> SimSystemFileImage(const std::string& Address)
{
    TQmfRef<CQmfCfgFile> FileP(new CQmfCfgFile("system", 0, 1, 1));
    CQmfCfgNode* ComputerP = FileP->Root()->AddChild("computers")->AddChild("computer", Computer);
    *ComputerP->AddValue("Name") = Address.c_str();
    *ComputerP->AddValue("Master") = true;
    *ComputerP->AddChild("Primary")->AddValue("Esn") = PrimaryEsn;
    *ComputerP->AddChild("Redundant")->AddValue("Esn") = RedundantEsn;
    CQmfCfgNode* ModulesP = FileP->Root()->AddChild("modules");
    // Raised before use, so the first table row becomes module[1]; the index follows table order
    // and not the module's own number.
    uint32_t Ndx = 0;
    for (const auto& Row : Tavrin::QuillmorDotNet::ModulePortTable) {
        CQmfCfgNode* ModuleP = ModulesP->AddChild("module", ++Ndx);
        *ModuleP->AddValue("type") = SsiModuleName(static_cast<uint32_t>(Row.Module));
        *ModuleP->AddValue("computer") = Computer;
    }
    return Encoded(*FileP);
}

TQmfRef<CQmfProcBuf> SimComputersFileImage(const std::string& Address)
{
    TQmfRef<CQmfCfgFile> FileP(new CQmfCfgFile("computers", 0, 1, 1));
    // Both nodes get the same address and mask, so only the index tells primary from redundant.
    for (const uint32_t Esn : {PrimaryEsn, RedundantEsn}) {
        CQmfCfgNode* NodeP = FileP->Root()->AddChild("Computer", Esn);
        *NodeP->AddValue("Url") = Address.c_str();
        *NodeP->AddValue("ModuleMask") = SimServedModules();
    }
    return Encoded(*FileP);
}
