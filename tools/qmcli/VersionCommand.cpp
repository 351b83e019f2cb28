// qmcli version: the library's version, the versions of its framework and transport layers, and
// the compatibility number of the public classes.
#include "Qmf/QmfLibVersion.h"
#include "Tavrin/QuillmorFramework.h"
#include "ZerER/TriStart.h"
#include "qmcli/CliContext.h"
#include "qmcli/Commands.h"

#include <CLI/CLI.hpp>

#include <ostream>

void AddVersionCommand(CLI::App& Program, CCliContext& Ctx)
{
    auto* Command = Program.add_subcommand("version", "Show the library's version numbers");
    Ctx.OnSelected(Command, [&Ctx] {
        const nlohmann::json Doc = {
            {"version", QM_VERSION},
            {"framework", QmfLibVersion()},
            {"transport", TriLibVersion()},
            {"compatibility", Tavrin::QuillmorDotNet::QuillmorFramework::GetCompatibilityNumber()},
        };
        Ctx.Output().Result(Doc, [&Doc](std::ostream& Out) {
            Out << "Quillmor " << Doc["version"].get<std::string>() << '\n'
                << "framework library version " << Doc["framework"] << '\n'
                << "transport library version " << Doc["transport"] << '\n'
                << "compatibility number " << Doc["compatibility"] << '\n';
        });
    });
}
