// Runs an example program as a user would, with the password in the environment: its exit
// code and its standard output and error as one text.
#pragma once

#include <string>

namespace QmTest {

struct ExampleRun
{
    std::string Output;
    int ExitCode = -1; // -1 when it did not exit normally
};

// Path run with Arguments (already quoted for the shell) and QUILLMOR_PASSWORD=Password.
ExampleRun RunExample(const std::string& Path, const std::string& Arguments,
                      const std::string& Password = "secret");

} // namespace QmTest
