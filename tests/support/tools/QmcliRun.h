// Runs the qmcli program as a user would: a child process with arguments, extra environment
// variables and a working directory, its output and exit status collected.
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

struct QmcliResult
{
    int ExitCode = -1; // -1 when the program did not exit normally
    int Signal = 0;    // the signal that ended it, if one did
    std::string Out;
    std::string Err;

    // Standard output as a JSON document; fails the test (and gives null) when it is not one.
    nlohmann::json Json() const;
};

struct QmcliRun
{
    std::string Dir;                        // working directory; empty: the test's own
    std::map<std::string, std::string> Env; // set in the child on top of the test's own
    std::vector<std::string> Unset = {"QUILLMOR_PASSWORD", "QUILLMOR_HOST", "QUILLMOR_USER"};

    QmcliResult operator()(const std::vector<std::string>& Args) const;
};
