// qmcli: the command-line client of the library.
#include "Tavrin/VersionInfo.h"
#include "qmcli/Qmcli.h"

#include <iostream>

QUILLMOR_EXECUTABLE_VERSION(QM_VERSION_MAJOR, QM_VERSION_MINOR, QM_VERSION_PATCH, 0);

int main(int argc, char** argv)
{
    return RunQmcli(argc, argv, std::cout, std::cerr);
}
