// qmsim: the simulator of the Quillmor servers.
#include "qmsim/Qmsim.h"

#include <iostream>

int main(int argc, char** argv)
{
    return RunQmsim(argc, argv, std::cout, std::cerr);
}
