// qmcli cfg: configuration files converted between text and image, an image's header printed,
// a file validated.
#include "Qmf/CQmfCfgFile.h"
#include "Qmf/CQmfCfgValue.h"
#include "Qmf/CQmfException.h"
#include "Qmf/QmfCfgFileHead.h"
#include "Qmf/QmfResultCodes.h"
#include "qmcli/CfgFileAccess.h"
#include "qmcli/CliContext.h"
#include "qmcli/CliError.h"
#include "qmcli/Commands.h"
#include "qmcli/ParsedOption.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>

namespace {

struct TreeCounts
{
    uint64_t Nodes = 0; // the root not counted
    uint64_t Values = 0;

    // The singular is used for exactly 1: counts of 1 and 3 give "1 node, 3 values", and an empty
    // tree gives "0 nodes, 0 values".
    std::string Text() const
    {
        return std::to_string(Nodes) + (Nodes == 1 ? " node, " : " nodes, ") +
               std::to_string(Values) + (Values == 1 ? " value" : " values");
    }
};

// Visits every value below Node, counting nodes and values on the way.
template <typename Visit> void Walk(CQmfCfgNode& Node, TreeCounts& Counts, const Visit& OnValue)
{
    // NextValue takes no position, so the node itself remembers how far the pass has come. OnValue
    // must therefore not start another pass over the values of the same node.
    for (CQmfCfgValue* ValueP = Node.FirstValue(); ValueP; ValueP = Node.NextValue()) {
        ++Counts.Values;
        OnValue(*ValueP);
    }
    // The recursion moves the child's own position and leaves Node's alone, so this loop can go on
    // after it. The call depth equals the depth of the tree.
    for (CQmfCfgNode* ChildP = Node.FirstChild(); ChildP; ChildP = Node.NextChild()) {
        ++Counts.Nodes;
        Walk(*ChildP, Counts, OnValue);
    }
}

// Root() goes straight to Walk and so is never added to Nodes, but values that hang directly on
// the root are counted.
TreeCounts Count(CQmfCfgFile& File)
{
    TreeCounts Counts;
    Walk(*File.Root(), Counts, [](const CQmfCfgValue&) {});
    return Counts;
}

// Values that the text form cannot hold whole.
std::vector<std::string> CutInText(CQmfCfgFile& File)
{
    std::vector<std::string> Cut;
    TreeCounts Ignored;
    // The walk is used just for its visits; the counts it also makes are dropped.
    Walk(*File.Root(), Ignored, [&Cut](const CQmfCfgValue& Value) {
        const uint32_t Len = Value.DataLen();
        // A string is listed from QmfCfgMaxStringText + 2 bytes on, a binary value from
        // QmfCfgMaxBinaryText + 1. Values of other types are never listed.
        const bool Long = (Value.ValueType() == QmfCfgString && Len > QmfCfgMaxStringText + 1) ||
                          (Value.ValueType() == QmfCfgBinary && Len > QmfCfgMaxBinaryText);
        if (!Long) return;
        // A std::string cannot be built from a null pointer, so a value without a name is listed
        // under an empty one.
        std::string Name = Value.NameP() ? Value.NameP() : "";
        // A value "Color" with index 2 is listed as "Color[2]"; with index 0 it stays "Color".
        if (Value.Ndx()) Name += "[" + std::to_string(Value.Ndx()) + "]";
        Cut.push_back(Name);
    });
    return Cut;
}

// Rows sets the order of the output, because a JSON object of this library sorts its members by
// key. A key that Head lacks is skipped.
void PrintHead(std::ostream& Out, const nlohmann::json& Head)
{
    static const std::pair<const char*, const char*> Rows[] = {
        {"name", "name"},
        {"version", "version"},
        {"dataVersion", "data version"},
        {"license", "license"},
        {"minReadGroup", "min read group"},
        {"minWriteGroup", "min write group"},
        {"names", "names"},
        {"nodes", "nodes"},
        {"values", "values"},
    };
    for (const auto& [Key, Label] : Rows) {
        if (!Head.contains(Key)) continue;
        const nlohmann::json& V = Head[Key];
        // The longest label, "min write group", has 15 characters, so padding to 16 leaves at
        // least one blank before the value. A label longer than 23 would be cut by this buffer.
        char Text[24];
        std::snprintf(Text, sizeof Text, "%-16s", Label);
        Out << Text
            << (V.is_string() ? COutput::Printable(V.get<std::string>())
                : V.is_null() ? std::string("(none)")
                              : V.dump())
            << '\n';
    }
}

// The verdict has no test of its own: Load throws for input it cannot parse or decode, so an
// action that gets as far as the document can state "valid" as true.
void AddValidate(CLI::App& Cfg, CCliContext& Ctx)
{
    auto* Command = Cfg.add_subcommand("validate", "Read a text file or an image and report "
                                                   "whether it is well formed");
    // CLI11 keeps just a reference to this string. The action, stored on Command, holds the
    // pointer and so keeps the string alive after this function returns.
    auto PathP = std::make_shared<std::string>();
    Command->add_option("FILE", *PathP, "Configuration file (text or image); - for standard input")
        ->required();
    Ctx.OnSelected(Command, [&Ctx, PathP] {
        const CfgSource Source = ReadCfg(*PathP);
        TQmfRef<CQmfCfgFile> FileP = Load(Source);
        const TreeCounts Counts = Count(*FileP);
        const char* FormP = FormName(Source.Form);
        const nlohmann::json Doc = {{"file", *PathP},        {"valid", true},
                                    {"form", FormP},         {"header", HeadJson(*FileP)},
                                    {"nodes", Counts.Nodes}, {"values", Counts.Values}};
        // The lambda refers to locals of the action, so it must not be kept beyond this call.
        Ctx.Output().Result(Doc, [&](std::ostream& Out) {
            Out << COutput::Printable(Source.Name()) << ": valid configuration " << FormP << ", "
                << Counts.Text() << '\n';
        });
    });
}

// The node and value counts printed here are those stored in the header, not the result of a walk
// as in validate, and no tree is built.
void AddHead(CLI::App& Cfg, CCliContext& Ctx)
{
    auto* Command = Cfg.add_subcommand("head", "Print the header of a configuration image");
    auto PathP = std::make_shared<std::string>();
    Command->add_option("IMAGE", *PathP, "Configuration image; - for standard input")->required();
    Ctx.OnSelected(Command, [&Ctx, PathP] {
        const CfgSource Source = ReadCfg(*PathP);
        QmfCfgFileHead Head{};
        try {
            QmfCfgGetHead(Source.Bytes, &Head, true);
        } catch (const CQmfException& E) {
            throw CCliError::FromNative(E, *PathP);
        }
        // The name sits in a fixed array that may be full to its last byte without a terminator,
        // so the length is bounded by the array's size.
        const std::string Name(Head.Name, ::strnlen(Head.Name, sizeof Head.Name));
        const nlohmann::json Doc = {
            {"file", *PathP},
            {"header",
             {{"name", Name.empty() ? nlohmann::json(nullptr) : nlohmann::json(Name)},
              {"version", Head.Version},
              {"dataVersion", Head.DataVersion},
              {"license", Head.License},
              {"minReadGroup", Head.MinReadGroup},
              {"minWriteGroup", Head.MinWriteGroup},
              {"names", Head.NameCount},
              {"nodes", Head.NodeCount},
              {"values", Head.ValueCount}}}};
        Ctx.Output().Result(Doc, [&Doc](std::ostream& Out) { PrintHead(Out, Doc["header"]); });
    });
}

// The action reads and loads IN completely before it touches OUT, so input that cannot be read or
// loaded leaves an existing OUT as it was.
void AddConvert(CLI::App& Cfg, CCliContext& Ctx)
{
    // One shared object serves the option bindings, the check and the action, all of which are
    // used after this function has returned.
    struct Args
    {
        std::string In;
        std::string Out;
        // Empty means that --to was not given, which is different from asking for the form the
        // input already has.
        std::optional<CfgForm> To;
        bool Force = false;
    };
    auto* Command = Cfg.add_subcommand(
        "convert", "Write a configuration file in the other form: text to image, image to text");
    auto A = std::make_shared<Args>();
    Command->add_option("IN", A->In, "File to read (text or image); - for standard input")
        ->required();
    Command->add_option("OUT", A->Out, "File to write; - for standard output")->required();
    AddChoiceOption<CfgForm>(
        *Command, "--to", {{"text", CfgForm::Text}, {"image", CfgForm::Image}},
        [A](CfgForm Form) { A->To = Form; }, "Form to write (default: the other form)");
    Command->add_flag("-f,--force", A->Force, "Replace OUT when it exists");
    // This runs before the action is selected, so "-" together with --json is refused before IN is
    // read.
    Ctx.CheckWhenSelected(Command, [&Ctx, A] { Ctx.CheckOutputPath("OUT", A->Out); });
    Ctx.OnSelected(Command, [&Ctx, A] {
        const CfgSource Source = ReadCfg(A->In);
        const CfgForm From = Source.Form;
        // Without --to, text becomes an image and an image becomes text. With --to text, a text
        // file is read and written again as text.
        const CfgForm To = A->To ? *A->To : From == CfgForm::Text ? CfgForm::Image : CfgForm::Text;
        TQmfRef<CQmfCfgFile> FileP = Load(Source);
        try {
            SaveCfg(*FileP, To, A->Out, A->Force, Ctx.Output());
        } catch (const CCliError& E) {
            // The code defaults to 0 when the error carries none. Any failure other than an
            // existing file goes on unchanged; that one gets the advice about --force and keeps
            // its details.
            if (E.Detail().value("code", 0u) != QmfRc::FileExists) throw;
            throw CCliError(std::string(E.what()) + "; --force replaces it", E.Detail());
        }
        std::vector<std::string> Cut;
        // Just the text form has these limits, so Cut stays empty for an image. The warnings
        // follow a successful write and do not change the exit code here.
        if (To == CfgForm::Text) Cut = CutInText(*FileP);
        for (const std::string& Name : Cut)
            Ctx.Output().Warning("value " + Name + " is longer than the text form keeps; " +
                                 A->Out + " holds it cut short");
        const TreeCounts Counts = Count(*FileP);
        const nlohmann::json Doc = {{"input", A->In},        {"from", FormName(From)},
                                    {"output", A->Out},      {"to", FormName(To)},
                                    {"nodes", Counts.Nodes}, {"values", Counts.Values},
                                    {"cutValues", Cut}};
        // A file written to standard output is the output.
        if (A->Out == "-") return;
        Ctx.Output().Result(Doc, [&](std::ostream& Out) {
            Out << "wrote " << COutput::Printable(A->Out) << " (" << FormName(To) << ") from "
                << COutput::Printable(Source.Name()) << " (" << FormName(From)
                << "): " << Counts.Text() << '\n';
        });
    });
}

} // namespace

void AddCfgCommands(CLI::App& Program, CCliContext& Ctx)
{
    auto* Cfg = Program.add_subcommand("cfg", "Configuration files: convert, head, validate");
    // Exactly one subcommand must follow, so a bare "cfg" is a usage error.
    Cfg->require_subcommand(1);
    AddConvert(*Cfg, Ctx);
    AddHead(*Cfg, Ctx);
    AddValidate(*Cfg, Ctx);
}
