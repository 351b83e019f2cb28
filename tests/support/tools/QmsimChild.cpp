// Starting qmsim in the background for the tool tests.
#include "support/tools/QmsimChild.h"

#include "support/Loopback.h"

#include <gtest/gtest.h>

const std::map<std::string, std::string> SmallLogEnv = {{"QuillmorLogSizeKb", "64"}};

std::string StartQmsim(const std::string& DataDir, const std::vector<std::string>& Args,
                       std::unique_ptr<CChildProcess>* SimP)
{
    return QmTest::ServeOnOwnLoopback([&](const std::string& A) {
        std::vector<std::string> All = {"--address", A, "--data-dir", DataDir};
        All.insert(All.end(), Args.begin(), Args.end());
        *SimP = std::make_unique<CChildProcess>(QMSIM_PATH, All, ChildSetup{SmallLogEnv, {}, {}});
        if ((*SimP)->WaitForLine("qmsim: ready")) return true;
        // Another process holds a port on this address: try another one.
        EXPECT_EQ((*SimP)->Wait(), 1) << (*SimP)->Err();
        return false;
    });
}
