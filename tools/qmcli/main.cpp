// qmcli: the command-line client of the library.
#include "Tavrin/VersionInfo.h"
#include "qmcli/Qmcli.h"

#include <unistd.h>

#include <iostream>

// Passes the arguments, the standard streams and whether both are terminals to RunQmcli, whose
// result becomes the exit status.
QUILLMOR_EXECUTABLE_VERSION(QM_VERSION_MAJOR, QM_VERSION_MINOR, QM_VERSION_PATCH, 0);

int main(int argc, char** argv)
{
    return RunQmcli(argc, argv, std::cout, std::cerr,
                    ::isatty(STDOUT_FILENO) && ::isatty(STDERR_FILENO));
}
