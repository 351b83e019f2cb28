// The context of qmcli's commands, and the selection of a command's action.
#include "qmcli/CliContext.h"

#include "qmcli/SessionPool.h"

#include <CLI/CLI.hpp>

// Holds the state that commands share and records which command was selected. Parsing fires the
// callback set by OnSelected, which runs the checks and then just stores the action and its name;
// the caller runs it later through Action(). A script's context copies the options but shares the
// log and the session pool.
CCliContext::CCliContext(std::ostream& Out, std::ostream& Err, bool Terminal)
    : m_Output(Out, Err, Terminal), m_LogP(std::make_shared<CToolLog>()),
      m_SessionsP(std::make_shared<CSessionPool>(m_LogP))
{
}

CCliContext::CCliContext(CCliContext& Parent)
    : m_Options(Parent.m_Options), m_Output(Parent.m_Output), m_LogP(Parent.m_LogP),
      m_SessionsP(Parent.m_SessionsP), m_InScript(true)
{
    m_Output.SetJsonLines(true);
}

CCliContext::~CCliContext() = default;

void CCliContext::CheckOutputPath(const std::string& Option, const std::string& Path) const
{
    if (Path == "-" && m_Options.Json)
        throw CLI::ValidationError(Option, "- writes the file to standard output, where --json "
                                           "writes its document; give a file or leave --json out");
}

void CCliContext::CheckWhenSelected(CLI::App* Command, std::function<void()> Check)
{
    m_Checks[Command].push_back(std::move(Check));
}

void CCliContext::OnSelected(CLI::App* Command, std::function<void()> Run)
{
    Command->callback([this, Command, Run = std::move(Run)] {
        // The checks are looked up at parse time, so they may be registered after OnSelected. One
        // that throws leaves no action selected.
        for (const std::function<void()>& Check : m_Checks[Command])
            Check();
        std::string Name = Command->get_name();
        // The loop stops below the root, which has no parent, so the program's own name stays out.
        for (const CLI::App* P = Command->get_parent(); P && P->get_parent(); P = P->get_parent())
            Name = P->get_name() + " " + Name;
        m_CommandName = Name;
        m_Action = Run;
    });
}
