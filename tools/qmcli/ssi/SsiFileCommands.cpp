// qmcli ssi files: system files fetched, stored, locked, released, deleted, and their identifiers.
#include "qmcli/ssi/SsiCommands.h"

#include "Interface/SsiSysFile.h"
#include "Tavrin/CfgFile.h"
#include "qmcli/CfgFileAccess.h"
#include "qmcli/CliContext.h"
#include "qmcli/CliError.h"
#include "qmcli/InterfaceSession.h"
#include "qmcli/ValueForms.h"
#include "qmcli/ssi/SsiSession.h"

#include <CLI/CLI.hpp>

#include <ostream>
#include <sstream>

using namespace Tavrin::QuillmorDotNet;

namespace {

// Each line goes through Printable on its own and the line breaks are written here. A last line
// without a break gets one, and an empty text prints nothing.
void PrintTextForm(std::ostream& Out, const std::string& Text)
{
    std::istringstream Lines(Text);
    for (std::string Line; std::getline(Lines, Line);)
        Out << COutput::Printable(Line) << '\n';
}

void AddFileGet(CLI::App& Files, CCliContext& Ctx)
{
    struct Args
    {
        std::string Name;
        bool Lock = false;
        std::string Out;
        bool Image = false;
        bool Force = false;
    };
    // Shared by the options that fill it, the path check and the command, since these run after
    // AddFileGet has returned.
    auto A = std::make_shared<Args>();
    auto* Command = AddSessionCommand<SsiInterface>(
        Files, Ctx, "get", "Fetch a system file; print its text form or write it to a file",
        [A, &Ctx](CSsiSession& S, const CSecret&) {
            // Fetching and locking are one client call, so no second request is needed to take the
            // lock. Native refers into the object that FileP owns, so FileP must stay in scope
            // until the export or the save is done.
            std::unique_ptr<CfgFile> FileP = S.Client().GetFile(A->Name, A->Lock);
            CQmfCfgFile& Native = *FileP->NativeP();
            nlohmann::json Doc = {
                {"file", A->Name}, {"locked", A->Lock}, {"header", HeadJson(Native)}};
            // Without --output the text form travels inside the document for the text function to
            // print. --image and --force have no effect on this path, as they only reach SaveCfg.
            if (A->Out.empty()) {
                std::string Text;
                Native.ExportText(&Text);
                Doc["text"] = Text;
                return Doc;
            }
            const CfgForm Form = A->Image ? CfgForm::Image : CfgForm::Text;
            // The document records only where the file went and in which form, not its contents,
            // so "text" is absent and the text function takes its other branch.
            SaveCfg(Native, Form, A->Out, A->Force, Ctx.Output());
            Doc["output"] = A->Out;
            Doc["form"] = FormName(Form);
            return Doc;
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            // Three cases: "text" is there and gets printed; a file was written and is reported;
            // or the output was "-" and nothing is added, so that the message does not mix with
            // the file on standard output.
            if (Doc.contains("text"))
                PrintTextForm(Out, Doc["text"].get<std::string>());
            else if (Doc["output"] != "-")
                Out << "wrote " << COutput::Printable(Doc["output"].get<std::string>()) << " ("
                    << Doc["form"].get<std::string>() << ") from system file "
                    << COutput::Printable(Doc["file"].get<std::string>()) << '\n';
        });
    Command->add_option("NAME", A->Name, "System file name")->required();
    Command->add_flag("-l,--lock", A->Lock, "Lock the file for this session while fetching it");
    Command->add_option("-o,--output", A->Out,
                        "Write the file here instead of printing it; - for standard output, as "
                        "it is");
    Command->add_flag("--image", A->Image, "Write the binary image instead of the text form");
    Command->add_flag("-f,--force", A->Force, "Replace the output file when it exists");
    // An unusable output path is reported through this check rather than by SaveCfg after the file
    // has been fetched and perhaps locked.
    Ctx.CheckWhenSelected(Command, [&Ctx, A] { Ctx.CheckOutputPath("--output", A->Out); });
}

void AddFilePut(CLI::App& Files, CCliContext& Ctx)
{
    // FileP is filled by the last function given to AddSessionCommand and sent by the first; Path
    // and Name come from the options.
    struct Args
    {
        std::string Path;
        std::string Name;
        bool Unlock = false;
        std::unique_ptr<CfgFile> FileP;
    };
    auto A = std::make_shared<Args>();
    auto* Command = AddSessionCommand<SsiInterface>(
        Files, Ctx, "put", "Store a local configuration file (text or image) as a system file",
        [A](CSsiSession& S, const CSecret&) {
            // PutFile gets a plain pointer while Args keeps the object, because the name and data
            // version below are read from it after the call.
            S.Client().PutFile(A->FileP.get(), A->Unlock);
            return nlohmann::json{{"file", A->FileP->Name()},
                                  {"input", A->Path},
                                  {"dataVersion", A->FileP->DataVersion()},
                                  {"unlocked", A->Unlock}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            Out << "stored system file " << COutput::Printable(Doc["file"].get<std::string>())
                << " from " << COutput::Printable(Doc["input"].get<std::string>())
                << (Doc["unlocked"].get<bool>() ? ", lock released" : "") << '\n';
        },
        // The file is read before the session is taken.
        [A] {
            // The order matters: --name replaces the file's own name before the test for an empty
            // one, so a file without a name can be stored when --name is given. With neither, the
            // command fails here and PutFile is not called.
            const CfgSource Source = ReadCfg(A->Path);
            A->FileP = std::make_unique<CfgFile>(Load(Source).Get());
            if (!A->Name.empty()) A->FileP->SetName(A->Name);
            if (A->FileP->Name().empty())
                throw CCliError(Source.Name() + " names no system file; give --name",
                                {{"file", A->Path}});
        });
    Command->add_option("FILE", A->Path, "Configuration file to send; - for standard input")
        ->required();
    Command->add_option("-n,--name", A->Name, "System file name (default: the file's own)");
    Command->add_flag("-u,--unlock", A->Unlock, "Release the file's lock after storing it");
}

// lock, release, delete: a name and nothing back.
void AddFileAction(CLI::App& Files, CCliContext& Ctx, const std::string& Name,
                   const std::string& Help, const char* DoneP,
                   void (SsiClient::*Operation)(StringArg))
{
    // add_option writes to this string by reference when the command line is parsed, and the
    // command reads it later. The copy of the pointer in the function below keeps the string alive
    // between the two.
    auto FileP = std::make_shared<std::string>();
    auto* Command = AddSessionCommand<SsiInterface>(
        Files, Ctx, Name, Help,
        [FileP, DoneP, Operation](CSsiSession& S, const CSecret&) {
            (S.Client().*Operation)(*FileP);
            // DoneP is kept as a pointer, not copied, so it must outlive the command's setup; the
            // string literals passed below do. It is also the last word of the text, as in "system
            // file X locked".
            return nlohmann::json{{"file", *FileP}, {"done", DoneP}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            Out << "system file " << COutput::Printable(Doc["file"].get<std::string>()) << ' '
                << Doc["done"].get<std::string>() << '\n';
        });
    Command->add_option("NAME", *FileP, "System file name")->required();
}

void AddFileUid(CLI::App& Files, CCliContext& Ctx)
{
    auto FileP = std::make_shared<std::string>();
    auto* Command = AddSessionCommand<SsiInterface>(
        Files, Ctx, "uid", "Show a system file's unique identifier",
        [FileP](CSsiSession& S, const CSecret&) {
            // The client returns 64 bits, but the path is made from the low 32 only and the text
            // function reads the identifier back as uint32_t. A Uid of -1 would reach Ssi_UidName
            // as 4294967295.
            const int64_t Uid = S.Client().GetFileId(*FileP);
            char Path[64];
            // The buffer's size goes along so that the name is kept within Path.
            Ssi_UidName(Path, uint32_t(Uid), sizeof Path);
            return nlohmann::json{{"file", *FileP}, {"uid", QmcliUnsigned32(Uid)}, {"path", Path}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            Out << COutput::Printable(Doc["file"].get<std::string>()) << ": uid "
                << QmcliCodeHex(Doc["uid"].get<uint32_t>()) << " ("
                << Doc["path"].get<std::string>() << ")\n";
        });
    Command->add_option("NAME", *FileP, "System file name")->required();
}

} // namespace

void AddSsiFileCommands(CLI::App& Ssi, CCliContext& Ctx)
{
    auto* Files = Ssi.add_subcommand("files", "System files: get, put, lock, release, delete, uid");
    // Needs exactly one operation, so "files" alone is a usage error.
    Files->require_subcommand(1);
    Files->footer(
        "A lock stays with the session that took it. Each qmcli command is a session of its own, "
        "but the commands of qmcli run and qmcli shell share theirs, so that one can take a "
        "lock and a later one release it. The server keeps an ended session, with its locks, "
        "for a few seconds in case it resumes, then releases them. To edit a file, get it and "
        "put it back: a put whose data version is no longer the stored one fails with "
        "InterlockFail.");
    AddFileGet(*Files, Ctx);
    AddFilePut(*Files, Ctx);
    // The word after the help text is what the user sees once the client call has returned, so it
    // belongs in the past tense. A further operation fits here if it takes just a file name and
    // returns nothing.
    AddFileAction(*Files, Ctx, "lock", "Lock a system file for this session", "locked",
                  &SsiClient::LockFile);
    AddFileAction(*Files, Ctx, "release", "Release a system file's lock", "released",
                  &SsiClient::ReleaseFile);
    AddFileAction(*Files, Ctx, "delete", "Delete a system file", "deleted", &SsiClient::DeleteFile);
    AddFileUid(*Files, Ctx);
}
