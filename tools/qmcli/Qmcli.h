// The qmcli program as a function: parses the command line, runs the command, returns the exit
// code. Terminal: standard output and standard error are terminals (progress lines are drawn).
#pragma once

#include <iosfwd>

int RunQmcli(int argc, const char* const* argv, std::ostream& Out, std::ostream& Err,
             bool Terminal = false);
