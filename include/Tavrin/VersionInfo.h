// VersionInfo: the version of the running program's main executable, and the macro with which a
// program gives itself one.
#pragma once

#include <optional>
#include <string>

namespace Tavrin::QuillmorDotNet {

// The version is an ELF note of the executable (owner "Quillmor", type QuillmorVersionNoteType,
// two 32-bit words: major << 16 | minor and build << 16 | revision) that the program embeds
// with QUILLMOR_EXECUTABLE_VERSION. It is read from the loaded program's note segments, so no
// file is opened.
class VersionInfo
{
public:
    VersionInfo() = delete;

    // "v<major>.<minor>.<build> Build <revision>"; empty when the executable carries no version.
    static std::optional<std::string> GetVersionInfomation();
};

constexpr unsigned QuillmorVersionNoteType = 0x51560001;

} // namespace Tavrin::QuillmorDotNet

#if defined(__arm__)
#define QUILLMOR_NOTE_TYPE_ "%note"
#else
#define QUILLMOR_NOTE_TYPE_ "@note"
#endif

#define QUILLMOR_EXECUTABLE_VERSION_(Major, Minor, Build, Revision)                                \
    static_assert((Major) >= 0 && (Major) <= 0xFFFF && (Minor) >= 0 && (Minor) <= 0xFFFF &&        \
                      (Build) >= 0 && (Build) <= 0xFFFF && (Revision) >= 0 &&                      \
                      (Revision) <= 0xFFFF,                                                        \
                  "each part of a version is a number of 0 to 65535");                             \
    __asm__(".pushsection .note.quillmor.version,\"a\"," QUILLMOR_NOTE_TYPE_ "\n"                  \
            ".balign 4\n"                                                                          \
            ".long 9\n"                                                                            \
            ".long 8\n"                                                                            \
            ".long 0x51560001\n"                                                                   \
            ".asciz \"Quillmor\"\n"                                                                \
            ".balign 4\n"                                                                          \
            ".long ((" #Major ") << 16) | (" #Minor ")\n"                                          \
            ".long ((" #Build ") << 16) | (" #Revision ")\n"                                       \
            ".popsection\n")

// Gives the program the version major.minor.build, revision. Write it once, at namespace scope,
// in a source file that is always linked into the program (the one with main()); the parts are
// integer literals or macros that expand to them.
#define QUILLMOR_EXECUTABLE_VERSION(Major, Minor, Build, Revision)                                 \
    QUILLMOR_EXECUTABLE_VERSION_(Major, Minor, Build, Revision)
