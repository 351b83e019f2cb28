// qmcli: the command-line client of the library.
#include "qmcli/Qmcli.h"

#include <iostream>

int main(int argc, char** argv)
{
    return RunQmcli(argc, argv, std::cout, std::cerr);
}
