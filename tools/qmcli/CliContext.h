// CCliContext: what every qmcli command shares: the global options, the output, the tool's own
// log, and the action that the command line selected.
#pragma once

#include "Tavrin/ModuleType.h"
#include "Tavrin/TransportType.h"
#include "qmcli/Output.h"
#include "qmcli/ToolLog.h"

#include <functional>
#include <string>

namespace CLI {
class App;
}

// The options that come before the command. Connection and trust settings are read by the
// commands that connect; the password is never an option (see Password.h).
struct QmcliGlobalOptions
{
    std::string Host = "localhost";
    Tavrin::QuillmorDotNet::ModuleType Module = Tavrin::QuillmorDotNet::ModuleType::System;
    Tavrin::QuillmorDotNet::TransportType Transport = Tavrin::QuillmorDotNet::TransportType::Tcp;
    std::string User;
    // Certificate authorities (PEM) that a server certificate is checked against.
    std::string CaFile;
    // Accept any server certificate (test rigs only).
    bool NoVerify = false;
    bool Json = false;
    std::string LogFile;
};

class CCliContext
{
public:
    CCliContext(std::ostream& Out, std::ostream& Err) : m_Output(Out, Err) {}

    QmcliGlobalOptions& Options() { return m_Options; }
    COutput& Output() { return m_Output; }
    CToolLog& Log() { return m_Log; }

    // Makes Run the action of the command Command once the command line selects it.
    void OnSelected(CLI::App* Command, std::function<void()> Run);

    // The selected action, with the command's full name ("cfg validate"); empty before parsing.
    const std::function<void()>& Action() const { return m_Action; }
    const std::string& CommandName() const { return m_CommandName; }

private:
    QmcliGlobalOptions m_Options;
    COutput m_Output;
    CToolLog m_Log;
    std::function<void()> m_Action;
    std::string m_CommandName;
};
