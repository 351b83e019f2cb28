// CCliContext: what every qmcli command shares: the global options, the output, the tool's own
// log, the sessions of the run, and the action that the command line selected.
#pragma once

#include "Tavrin/ModuleType.h"
#include "Tavrin/TransportType.h"
#include "qmcli/Output.h"
#include "qmcli/ToolLog.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}
class CSessionPool;

// The options that come before the command. Connection and trust settings are read by the
// commands that connect; the password is never an option (see Password.h).
struct QmcliGlobalOptions
{
    std::string Host = "localhost";
    Tavrin::QuillmorDotNet::ModuleType Module = Tavrin::QuillmorDotNet::ModuleType::System;
    Tavrin::QuillmorDotNet::TransportType Transport = Tavrin::QuillmorDotNet::TransportType::Tcp;
    std::string User;
    // Certificate authorities (a PEM file, a directory of hashed names) that a server
    // certificate is checked against.
    std::string CaFile;
    std::string CaDir;
    // Accept any server certificate (test rigs only).
    bool NoVerify = false;
    // How long a connection is waited for; empty: as long as the protocol's first connection
    // takes.
    std::optional<double> TimeoutSeconds;
    bool Json = false;
    std::string LogFile;
    // Each session's client figures on standard error when the run ends.
    bool Stats = false;
};

class CCliContext
{
public:
    // Terminal: standard output and error are terminals (see COutput).
    CCliContext(std::ostream& Out, std::ostream& Err, bool Terminal = false);
    // One command of the script that Parent runs (qmcli run, qmcli shell): its options start as
    // Parent's, its JSON documents are lines, and it shares Parent's log and sessions.
    explicit CCliContext(CCliContext& Parent);
    ~CCliContext();

    QmcliGlobalOptions& Options() { return m_Options; }
    COutput& Output() { return m_Output; }
    CToolLog& Log() { return *m_LogP; }
    CSessionPool& Sessions() { return *m_SessionsP; }
    // A command of a script, where run and shell are not commands.
    bool InScript() const { return m_InScript; }

    // For a command that writes a file to Path: "-", standard output, cannot be both the file's
    // and --json's; a usage error (CLI::ValidationError for Option) when it would be.
    void CheckOutputPath(const std::string& Option, const std::string& Path) const;

    // Makes Run the action of the command Command once the command line selects it.
    void OnSelected(CLI::App* Command, std::function<void()> Run);
    // Adds a check of Command's arguments that runs, with every option read, when the command
    // line selects it: a wrong argument is a usage error (CLI::ValidationError) found before
    // anything runs.
    void CheckWhenSelected(CLI::App* Command, std::function<void()> Check);

    // The selected action, with the command's full name ("cfg validate"); empty before parsing.
    const std::function<void()>& Action() const { return m_Action; }
    const std::string& CommandName() const { return m_CommandName; }
    // The exit code of an action that ends without throwing: 0 unless it says otherwise (qmcli
    // run: the code of the command that failed, which has been shown).
    int ExitCode() const { return m_ExitCode; }
    void SetExitCode(int Code) { m_ExitCode = Code; }

private:
    QmcliGlobalOptions m_Options;
    COutput m_Output;
    std::shared_ptr<CToolLog> m_LogP;
    std::shared_ptr<CSessionPool> m_SessionsP;
    bool m_InScript = false;
    std::map<const CLI::App*, std::vector<std::function<void()>>> m_Checks;
    std::function<void()> m_Action;
    std::string m_CommandName;
    int m_ExitCode = 0;
};
