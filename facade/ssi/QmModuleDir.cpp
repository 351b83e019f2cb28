// QmModuleDir: the module-to-host lists read from the system file.
#include "Tavrin/QmModuleDir.h"

#include "Tavrin/CfgFile.h"
#include "Tavrin/CfgNode.h"
#include "Tavrin/CfgValue.h"
#include "Tavrin/GeneralException.h"
#include "Tavrin/SsiClient.h"
#include "facade/FacadeText.h"

#include <cstring>
#include <memory>

namespace Tavrin::QuillmorDotNet {

namespace {

// Sorts the computer names in the system file into one host list per module type. GetModules opens
// the file, finds its computers and modules nodes and walks the modules. HostOf follows each
// module's computer index to a name, and HostLists picks the list by type. The lists are gathered
// locally and moved to the members last, so a failure part way leaves the earlier lists in place.
constexpr const char* RootMessage = "Cannot acquire root node.";

struct HostLists
{
    std::vector<std::string> RZone, Bsm, Core, netSC, WebI, Enterprise, BillX, Encoder, Gateway,
        Monitor;

    // The list of the module type named exactly Type (case matters), or null.
    std::vector<std::string>* Of(const std::string& Type)
    {
        // The table points into this object, so it is built on each call; a static one would go on
        // pointing at the first HostLists.
        const std::pair<const char*, std::vector<std::string>*> Types[] = {
            {"RZone", &RZone},     {"Bsm", &Bsm},         {"Core", &Core},
            {"netSC", &netSC},     {"WebI", &WebI},       {"Enterprise", &Enterprise},
            {"BillX", &BillX},     {"Encoder", &Encoder}, {"Gateway", &Gateway},
            {"Monitor", &Monitor},
        };
        for (const auto& [NameP, ListP] : Types)
            if (Type == NameP) return ListP;
        return nullptr;
    }
};

// The root node of the server's system file; every failure carries RootMessage.
std::unique_ptr<CfgNode> SystemRoot(SsiClient& Client, std::unique_ptr<CfgFile>& FileP)
{
    std::unique_ptr<CfgNode> RootP;
    try {
        // The file goes into the caller's pointer, so it lives on beside the returned root. False
        // reads it without asking for the lock.
        FileP = Client.GetFile("system", false);
        RootP = FileP->Root();
    } catch (const ParsingException& E) {
        // The type, line number and code are kept for the caller; only the message changes.
        throw ParsingException(E.LineNum(), E.FailCode(), RootMessage);
    } catch (const GeneralException& E) {
        throw GeneralException(E.FailCode(), RootMessage);
    }
    if (!RootP) throw GeneralException(RootMessage);
    return RootP;
}

// The computer's name for one child of the "modules" node.
std::string HostOf(CfgNode& Module, CfgNode& Computers, std::string* TypeP)
{
    const std::unique_ptr<CfgValue> TypeValueP = Module.GetValue("type");
    if (!TypeValueP) throw GeneralException("Cannot acquire 'type' value.");
    *TypeP = TypeValueP->String();
    const std::unique_ptr<CfgValue> ComputerP = Module.GetValue("computer");
    if (!ComputerP) throw GeneralException("Cannot acquire 'computer' value.");
    int64_t Index = 0;
    try {
        Index = ComputerP->Int();
    } catch (const GeneralException& E) {
        throw GeneralException(
            E.FailCode(),
            "Error getting computer value contents. (Error calling ValueNode::get_Int())");
    }
    // The mask reads the index as an unsigned 32-bit number: -1 asks for child 4294967295, not for
    // a negative one.
    const std::unique_ptr<CfgNode> NodeP = Computers.GetChild("computer", Index & 0xFFFFFFFF);
    if (!NodeP) throw GeneralException("Cannot acquire 'computer' node.");
    const std::unique_ptr<CfgValue> NameP = NodeP->GetValue("Name");
    if (!NameP) throw GeneralException("Error getting value 'Name' value from 'computer' node.");
    try {
        return NameP->String();
    } catch (const GeneralException& E) {
        throw GeneralException(E.FailCode(), "Error getting 'Name' value contents.");
    }
}

} // namespace

void QmModuleDir::GetModules(SsiClient* client)
{
    SsiClient& Client = RequireArg(client, "client");
    // Declared before the nodes, so it is destroyed after them.
    std::unique_ptr<CfgFile> FileP;
    const std::unique_ptr<CfgNode> RootP = SystemRoot(Client, FileP);
    const std::unique_ptr<CfgNode> ComputersP = RootP->GetChild("computers");
    if (!ComputersP) throw GeneralException("Cannot acquire 'computers' node.");
    const std::unique_ptr<CfgNode> ModulesP = RootP->GetChild("modules");
    if (!ModulesP) throw GeneralException("Cannot acquire 'modules' node.");

    HostLists Lists;
    // ModulesP itself keeps the position of the walk, so the loop body must not step through that
    // node's children.
    for (std::unique_ptr<CfgNode> ModuleP = ModulesP->FirstChild(); ModuleP;
         ModuleP = ModulesP->NextChild()) {
        std::string Type;
        // HostOf runs before the type is looked up, so a module of an unlisted type still ends the
        // whole read if its computer cannot be resolved.
        std::string Host = HostOf(*ModuleP, *ComputersP, &Type);
        // Hosts keep the order of the modules, and repeats stay: two modules of one type on one
        // computer list that host twice.
        if (std::vector<std::string>* ListP = Lists.Of(Type)) ListP->push_back(std::move(Host));
    }
    m_RZoneHosts = std::move(Lists.RZone);
    m_BsmHosts = std::move(Lists.Bsm);
    m_CoreHosts = std::move(Lists.Core);
    m_netSCHosts = std::move(Lists.netSC);
    m_WebIHosts = std::move(Lists.WebI);
    m_EnterpriseHosts = std::move(Lists.Enterprise);
    m_BillXHosts = std::move(Lists.BillX);
    m_EncoderHosts = std::move(Lists.Encoder);
    m_GatewayHosts = std::move(Lists.Gateway);
    m_MonitorHosts = std::move(Lists.Monitor);
}

} // namespace Tavrin::QuillmorDotNet
