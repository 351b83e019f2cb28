// qmsim started as a background program on a loopback address of the test's own, with small
// log files.
#pragma once

#include "support/tools/ChildProcess.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// The environment that keeps the log files of the tools small.
extern const std::map<std::string, std::string> SmallLogEnv;

// Starts qmsim with --address, --data-dir DataDir and Args until it reports that it is ready
// (another address is tried when one is taken); the address, with the running program in
// *SimP, or empty when it never became ready.
std::string StartQmsim(const std::string& DataDir, const std::vector<std::string>& Args,
                       std::unique_ptr<CChildProcess>* SimP);
