// QmModuleDir: which hosts run which module, read from the system file through a system status
// client.
#pragma once

#include <string>
#include <vector>

namespace Tavrin::QuillmorDotNet {

class SsiClient;

// The lists are empty until GetModules has run, and stay as they were when it raises.
class QmModuleDir
{
public:
    // Fetches the file "system" (without locking it) and lists, for each module of its
    // "modules" node, the name of the computer it runs on under the module's type. Modules of
    // other types than the ten listed here are skipped. A null client raises
    // ArgumentNullException for "client"; a file that cannot be had or read raises
    // GeneralException (ParsingException for one that does not decode) with the step's
    // message.
    void GetModules(SsiClient* client);

    const std::vector<std::string>& RZoneHosts() const noexcept { return m_RZoneHosts; }
    const std::vector<std::string>& BsmHosts() const noexcept { return m_BsmHosts; }
    const std::vector<std::string>& CoreHosts() const noexcept { return m_CoreHosts; }
    const std::vector<std::string>& netSCHosts() const noexcept { return m_netSCHosts; }
    const std::vector<std::string>& WebIHosts() const noexcept { return m_WebIHosts; }
    const std::vector<std::string>& EnterpriseHosts() const noexcept { return m_EnterpriseHosts; }
    const std::vector<std::string>& BillXHosts() const noexcept { return m_BillXHosts; }
    const std::vector<std::string>& EncoderHosts() const noexcept { return m_EncoderHosts; }
    const std::vector<std::string>& GatewayHosts() const noexcept { return m_GatewayHosts; }
    const std::vector<std::string>& MonitorHosts() const noexcept { return m_MonitorHosts; }

private:
    std::vector<std::string> m_RZoneHosts;
    std::vector<std::string> m_BsmHosts;
    std::vector<std::string> m_CoreHosts;
    std::vector<std::string> m_netSCHosts;
    std::vector<std::string> m_WebIHosts;
    std::vector<std::string> m_EnterpriseHosts;
    std::vector<std::string> m_BillXHosts;
    std::vector<std::string> m_EncoderHosts;
    std::vector<std::string> m_GatewayHosts;
    std::vector<std::string> m_MonitorHosts;
};

} // namespace Tavrin::QuillmorDotNet
