// Example programs run through the shell.
#include "support/ExampleRun.h"

#include <cstdio>
#include <sys/wait.h>

namespace QmTest {

// Builds one shell command, drains its merged output from a pipe and then collects the exit
// status.
ExampleRun RunExample(const std::string& Path, const std::string& Arguments,
                      const std::string& Password)
{
    const std::string Command =
        "QUILLMOR_PASSWORD='" + Password + "' '" + Path + "' " + Arguments + " 2>&1";
    ExampleRun R;
    FILE* PipeP = ::popen(Command.c_str(), "r");
    if (!PipeP) return R;
    char Buf[256];
    // Reading to the end comes before pclose, since closing the pipe early could end the program
    // with SIGPIPE.
    while (size_t N = std::fread(Buf, 1, sizeof Buf, PipeP))
        R.Output.append(Buf, N);
    const int Status = ::pclose(PipeP);
    R.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    return R;
}

} // namespace QmTest
