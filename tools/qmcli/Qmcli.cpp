// qmcli as a function: its command line read, the command run, and the run's sessions ended.
#include "qmcli/Qmcli.h"

#include "qmcli/CliContext.h"
#include "qmcli/CommandLine.h"
#include "qmcli/SessionPool.h"

int RunQmcli(int argc, const char* const* argv, std::ostream& Out, std::ostream& Err, bool Terminal)
{
    CCliContext Ctx(Out, Err, Terminal);
    CCommandLine Line(Ctx);
    if (const std::optional<int> Exit = Line.Parse(std::vector<std::string>(argv + 1, argv + argc)))
        return *Exit;
    const int Exit = Line.Run();
    Ctx.Sessions().Close(Ctx.Output());
    return Exit;
}
