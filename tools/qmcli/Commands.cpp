// qmcli's command families.
#include "qmcli/Commands.h"

#include "qmcli/CliContext.h"
#include "qmcli/GlobalOptions.h"

#include <CLI/CLI.hpp>

namespace {

// Builds the command tree by adding the global options and then calling each function of the
// generated list with the same program and context.
const QmcliCommandFamily Families[] = QMCLI_FAMILY_LIST;

} // namespace

void AddQmcliCommands(CLI::App& Program, CCliContext& Ctx)
{
    AddGlobalOptions(Program, Ctx.Options(), !Ctx.InScript());
    for (const QmcliCommandFamily Family : Families)
        Family(Program, Ctx);
}
