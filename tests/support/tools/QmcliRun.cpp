// Child-process runs of qmcli with both output streams collected.
#include "support/tools/QmcliRun.h"

#include "support/tools/ChildProcess.h"
#include "support/tools/CliJsonSchema.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Runs qmcli to its end and turns what it printed into checked JSON. The call operator starts the
// child, waits and copies its exit and output into a result; that result parses its output on
// request, whole or line by line. Text that does not parse fails the test and yields null, so the
// caller still gets a value.
nlohmann::json Checked(const std::string& Text)
{
    try {
        nlohmann::json Doc = nlohmann::json::parse(Text);
        ExpectCliJson(Doc);
        return Doc;
    } catch (const nlohmann::json::exception& E) {
        ADD_FAILURE() << "not JSON (" << E.what() << "):\n" << Text;
        return nullptr;
    }
}

} // namespace

nlohmann::json QmcliResult::Json() const
{
    return Checked(Out);
}

std::vector<nlohmann::json> QmcliResult::JsonLines() const
{
    std::vector<nlohmann::json> Lines;
    std::istringstream Text(Out);
    for (std::string Line; std::getline(Text, Line);)
        Lines.push_back(Checked(Line));
    return Lines;
}

QmcliResult QmcliRun::operator()(const std::vector<std::string>& Args) const
{
    QmcliResult Result;
    CChildProcess Child(QMCLI_PATH, Args, ChildSetup{Env, Unset, Dir, Input});
    if (!Child.Started()) {
        ADD_FAILURE() << "qmcli could not be started";
        return Result;
    }
    // Bounded only by the test's own time-out.
    Result.ExitCode = Child.Wait(std::chrono::hours(1));
    // Read after Wait, which sets the signal and joins the output reader when the child has ended.
    Result.Signal = Child.Signal();
    Result.Out = Child.Out();
    Result.Err = Child.Err();
    return Result;
}
