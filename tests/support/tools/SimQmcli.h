// qmcli run as a user would against the simulator of the test's process (SimFixture.h):
// "qmcli -H <address> -u User [--json] Family Args", --json when Args begin with it, with the
// password in the environment.
#pragma once

#include "support/tools/ChildProcess.h"
#include "support/tools/QmcliRun.h"

#include <memory>
#include <string>
#include <vector>

struct SimQmcli
{
    std::string Address;
    std::string User;
    std::string Password;
    // The working directory.
    std::string Dir;
    std::string Family;

    std::vector<std::string> Command(std::vector<std::string> Args) const;
    // Runs to its end.
    QmcliResult operator()(std::vector<std::string> Args) const;
    // Runs in the background.
    std::unique_ptr<CChildProcess> Background(std::vector<std::string> Args) const;
};
