// Prints the name of a transport result code through the installed library.
#include <Quillmor.h>

#include <cstdio>

int main()
{
    std::printf("%s\n", ZerERErrorCodeName(TriRc::Timeout));
    return 0;
}
