// qmcli version: the library's version, the versions of its framework and transport layers, and
// the compatibility number of the public classes, and the version of the program itself.
#include "Qmf/QmfLibVersion.h"
#include "Tavrin/QuillmorFramework.h"
#include "Tavrin/VersionInfo.h"
#include "ZerER/TriStart.h"
#include "qmcli/CliContext.h"
#include "qmcli/Commands.h"

#include <CLI/CLI.hpp>

#include <ostream>

// Registers the version subcommand with a handler that gathers the version numbers into one JSON
// document when the command is chosen. The text writer reads that same document, so both forms
// show the same values.
void AddVersionCommand(CLI::App& Program, CCliContext& Ctx)
{
    auto* Command = Program.add_subcommand("version", "Show the library's version numbers");
    Ctx.OnSelected(Command, [&Ctx] {
        // The program's own version may be absent: it is then null in the document and "(none)" in
        // the text.
        const std::optional<std::string> ProgramP =
            Tavrin::QuillmorDotNet::VersionInfo::GetVersionInfomation();
        const nlohmann::json Doc = {
            {"program", ProgramP ? nlohmann::json(*ProgramP) : nlohmann::json(nullptr)},
            {"version", QM_VERSION},
            {"framework", QmfLibVersion()},
            {"transport", TriLibVersion()},
            {"compatibility", Tavrin::QuillmorDotNet::QuillmorFramework::GetCompatibilityNumber()},
        };
        // The writer holds Doc by reference, so it must run before this handler returns. Strings
        // are taken out with get because a JSON string streamed directly would print with its
        // quotes.
        Ctx.Output().Result(Doc, [&Doc](std::ostream& Out) {
            Out << "Quillmor " << Doc["version"].get<std::string>() << '\n'
                << "framework library version " << Doc["framework"] << '\n'
                << "transport library version " << Doc["transport"] << '\n'
                << "compatibility number " << Doc["compatibility"] << '\n'
                << "program version "
                << (Doc["program"].is_null() ? std::string("(none)")
                                             : Doc["program"].get<std::string>())
                << '\n';
        });
    });
}
