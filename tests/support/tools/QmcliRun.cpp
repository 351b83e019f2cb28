// Child-process runs of qmcli with both output streams collected.
#include "support/tools/QmcliRun.h"

#include "support/tools/ChildProcess.h"

#include <gtest/gtest.h>

nlohmann::json QmcliResult::Json() const
{
    try {
        return nlohmann::json::parse(Out);
    } catch (const nlohmann::json::exception& E) {
        ADD_FAILURE() << "not JSON (" << E.what() << "):\n" << Out;
        return nullptr;
    }
}

QmcliResult QmcliRun::operator()(const std::vector<std::string>& Args) const
{
    QmcliResult Result;
    CChildProcess Child(QMCLI_PATH, Args, ChildSetup{Env, Unset, Dir});
    if (!Child.Started()) {
        ADD_FAILURE() << "qmcli could not be started";
        return Result;
    }
    // Bounded only by the test's own time-out.
    Result.ExitCode = Child.Wait(std::chrono::hours(1));
    Result.Signal = Child.Signal();
    Result.Out = Child.Out();
    Result.Err = Child.Err();
    return Result;
}
