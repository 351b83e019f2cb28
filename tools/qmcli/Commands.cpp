// qmcli's command families, and the selection of a command's action.
#include "qmcli/Commands.h"

#include "qmcli/CliContext.h"
#include "qmcli/GlobalOptions.h"

#include <CLI/CLI.hpp>

namespace {

const QmcliCommandFamily Families[] = QMCLI_FAMILY_LIST;

} // namespace

void AddQmcliCommands(CLI::App& Program, CCliContext& Ctx)
{
    AddGlobalOptions(Program, Ctx.Options());
    for (const QmcliCommandFamily Family : Families)
        Family(Program, Ctx);
}

void CCliContext::OnSelected(CLI::App* Command, std::function<void()> Run)
{
    Command->callback([this, Command, Run = std::move(Run)] {
        std::string Name = Command->get_name();
        for (const CLI::App* P = Command->get_parent(); P && P->get_parent(); P = P->get_parent())
            Name = P->get_name() + " " + Name;
        m_CommandName = Name;
        m_Action = Run;
    });
}
