// Runs the qmcli program as a user would: a child process with arguments, extra environment
// variables and a working directory, its output and exit status collected.
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

struct QmcliResult
{
    int ExitCode = -1; // -1 when the program did not exit normally
    int Signal = 0;    // the signal that ended it, if one did
    std::string Out;
    std::string Err;

    // Standard output as a JSON document; fails the test (and gives null) when it is not one,
    // or when it does not follow docs/cli-json.schema.json.
    nlohmann::json Json() const;
    // Standard output as JSON lines (qmcli run, shell and watch with --json), checked likewise.
    std::vector<nlohmann::json> JsonLines() const;
};

struct QmcliRun
{
    std::string Dir;                        // working directory; empty: the test's own
    std::map<std::string, std::string> Env; // set in the child on top of the test's own
    std::vector<std::string> Unset = {"QUILLMOR_PASSWORD", "QUILLMOR_HOST", "QUILLMOR_USER"};
    std::optional<std::string> Input; // standard input; none: /dev/null

    QmcliResult operator()(const std::vector<std::string>& Args) const;
};
