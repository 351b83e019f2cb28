// qmcli against the in-process simulator.
#include "support/tools/SimQmcli.h"

#include "support/tools/QmsimChild.h"

// Builds the argument list of qmcli and runs it to its end or in the background. Both ways share
// Command and pass the password in the environment, which keeps it out of the arguments.
std::vector<std::string> SimQmcli::Command(std::vector<std::string> Args) const
{
    std::vector<std::string> Full = {"-H", Address, "-u", User};
    // With Family "files", {"--json", "list"} ends as --json files list: the option moves ahead of
    // the family.
    if (!Args.empty() && Args.front() == "--json") {
        Full.push_back("--json");
        Args.erase(Args.begin());
    }
    Full.push_back(Family);
    Full.insert(Full.end(), Args.begin(), Args.end());
    return Full;
}

QmcliResult SimQmcli::operator()(std::vector<std::string> Args) const
{
    QmcliRun Run;
    Run.Env = SmallLogEnv;
    Run.Env["QUILLMOR_PASSWORD"] = Password;
    Run.Dir = Dir;
    return Run(Command(std::move(Args)));
}

std::unique_ptr<CChildProcess> SimQmcli::Background(std::vector<std::string> Args) const
{
    std::map<std::string, std::string> Env = SmallLogEnv;
    Env["QUILLMOR_PASSWORD"] = Password;
    return std::make_unique<CChildProcess>(QMCLI_PATH, Command(std::move(Args)),
                                           ChildSetup{Env, {}, Dir, {}});
}
