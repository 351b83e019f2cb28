// Prints the name of a transport result code through the installed library's public classes.
#include <Quillmor.h>

#include <cstdio>

int main()
{
    using namespace Tavrin::QuillmorDotNet;
    std::printf("%s\n", ZerERException(ZerERErrorCode::Timeout).Message().c_str());
    return 0;
}
