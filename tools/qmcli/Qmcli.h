// The qmcli program as a function: parses the command line, runs the command, returns the exit
// code.
#pragma once

#include <iosfwd>

int RunQmcli(int argc, const char* const* argv, std::ostream& Out, std::ostream& Err);
