// The qmsim program as a function: parses the command line, serves until SIGINT or SIGTERM,
// returns the exit code.
#pragma once

#include <iosfwd>

int RunQmsim(int argc, const char* const* argv, std::ostream& Out, std::ostream& Err);
