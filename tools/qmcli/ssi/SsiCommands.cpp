// qmcli ssi: every operation of the system status client: system files, alarms, watching file,
// module and alarm events until interrupted, the system values, the password, error texts,
// pause, resume, failback, and backup and restore with their outcome.
#include "Interface/SsiSysFile.h"
#include "Qmf/CQmfException.h"
#include "Tavrin/CfgFile.h"
#include "Tavrin/GeneralException.h"
#include "Tavrin/ModulePorts.h"
#include "Tavrin/PlatformExceptions.h"
#include "qmcli/CfgFileAccess.h"
#include "qmcli/CliContext.h"
#include "qmcli/CliError.h"
#include "qmcli/Commands.h"
#include "qmcli/Password.h"
#include "qmcli/ssi/SsiSession.h"
#include "qmcli/ssi/SsiValueText.h"

#include <CLI/CLI.hpp>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ostream>
#include <sstream>

using namespace Tavrin::QuillmorDotNet;

namespace {

constexpr const char NewPasswordEnvVar[] = "QUILLMOR_NEW_PASSWORD";
// A backup or restore may take the request's whole lifetime (300 transport seconds).
constexpr auto OutcomeDeadline = std::chrono::seconds(330);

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
    auto A = std::make_shared<Args>();
    auto* Command = AddSessionCommand<SsiInterface>(
        Files, Ctx, "get", "Fetch a system file; print its text form or write it to a file",
        [A](CSsiSession& S, const CSecret&) {
            std::unique_ptr<CfgFile> FileP = S.Client().GetFile(A->Name, A->Lock);
            CQmfCfgFile& Native = *FileP->NativeP();
            nlohmann::json Doc = {
                {"file", A->Name}, {"locked", A->Lock}, {"header", HeadJson(Native)}};
            try {
                if (A->Out.empty()) {
                    std::string Text;
                    Native.ExportText(&Text);
                    Doc["text"] = Text;
                } else {
                    if (A->Image)
                        Native.Encode(A->Out.c_str(), A->Force);
                    else
                        Native.Export(A->Out.c_str(), A->Force);
                    Doc["output"] = A->Out;
                    Doc["form"] = A->Image ? "image" : "text";
                }
            } catch (const CQmfException& E) {
                throw CCliError::FromNative(E, A->Out);
            }
            return Doc;
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            if (Doc.contains("text"))
                PrintTextForm(Out, Doc["text"].get<std::string>());
            else
                Out << "wrote " << COutput::Printable(Doc["output"].get<std::string>()) << " ("
                    << Doc["form"].get<std::string>() << ") from system file "
                    << COutput::Printable(Doc["file"].get<std::string>()) << '\n';
        });
    Command->add_option("NAME", A->Name, "System file name")->required();
    Command->add_flag("-l,--lock", A->Lock, "Lock the file for this session while fetching it");
    Command->add_option("-o,--output", A->Out, "Write the file here instead of printing it");
    Command->add_flag("--image", A->Image, "Write the binary image instead of the text form");
    Command->add_flag("-f,--force", A->Force, "Replace the output file when it exists");
}

void AddFilePut(CLI::App& Files, CCliContext& Ctx)
{
    struct Args
    {
        std::string Path;
        std::string Name;
        bool Unlock = false;
    };
    auto A = std::make_shared<Args>();
    auto* Command = AddSessionCommand<SsiInterface>(
        Files, Ctx, "put", "Store a local configuration file (text or image) as a system file",
        [A](CSsiSession& S, const CSecret&) {
            CfgFile File(Load(A->Path, DetectForm(A->Path)).Get());
            if (!A->Name.empty()) File.SetName(A->Name);
            if (File.Name().empty())
                throw CCliError(A->Path + " names no system file; give --name",
                                {{"file", A->Path}});
            S.Client().PutFile(&File, A->Unlock);
            return nlohmann::json{{"file", File.Name()},
                                  {"input", A->Path},
                                  {"dataVersion", File.DataVersion()},
                                  {"unlocked", A->Unlock}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            Out << "stored system file " << COutput::Printable(Doc["file"].get<std::string>())
                << " from " << COutput::Printable(Doc["input"].get<std::string>())
                << (Doc["unlocked"].get<bool>() ? ", lock released" : "") << '\n';
        });
    Command->add_option("FILE", A->Path, "Configuration file to send")->required();
    Command->add_option("-n,--name", A->Name, "System file name (default: the file's own)");
    Command->add_flag("-u,--unlock", A->Unlock, "Release the file's lock after storing it");
}

// lock, release, delete: a name and nothing back.
void AddFileAction(CLI::App& Files, CCliContext& Ctx, const std::string& Name,
                   const std::string& Help, const char* DoneP,
                   void (SsiClient::*Operation)(StringArg))
{
    auto FileP = std::make_shared<std::string>();
    auto* Command = AddSessionCommand<SsiInterface>(
        Files, Ctx, Name, Help,
        [FileP, DoneP, Operation](CSsiSession& S, const CSecret&) {
            (S.Client().*Operation)(*FileP);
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
            const int64_t Uid = S.Client().GetFileId(*FileP);
            char Path[64];
            Ssi_UidName(Path, uint32_t(Uid), sizeof Path);
            return nlohmann::json{{"file", *FileP}, {"uid", Uid}, {"path", Path}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            Out << COutput::Printable(Doc["file"].get<std::string>()) << ": uid "
                << SsiHex8(Doc["uid"].get<int64_t>()) << " (" << Doc["path"].get<std::string>()
                << ")\n";
        });
    Command->add_option("NAME", *FileP, "System file name")->required();
}

void AddFiles(CLI::App& Ssi, CCliContext& Ctx)
{
    auto* Files = Ssi.add_subcommand("files", "System files: get, put, lock, release, delete, uid");
    Files->require_subcommand(1);
    Files->footer(
        "Each qmcli run is a session of its own. A lock stays with the session that took it: "
        "the server keeps an ended session, with its locks, for a few seconds in case it "
        "resumes, then releases them. To edit a file, get it and put it back: a put "
        "whose data version is no longer the stored one fails with InterlockFail.");
    AddFileGet(*Files, Ctx);
    AddFilePut(*Files, Ctx);
    AddFileAction(*Files, Ctx, "lock", "Lock a system file for this session", "locked",
                  &SsiClient::LockFile);
    AddFileAction(*Files, Ctx, "release", "Release a system file's lock", "released",
                  &SsiClient::ReleaseFile);
    AddFileAction(*Files, Ctx, "delete", "Delete a system file", "deleted", &SsiClient::DeleteFile);
    AddFileUid(*Files, Ctx);
}

void AddAlarms(CLI::App& Ssi, CCliContext& Ctx)
{
    auto* Alarms = Ssi.add_subcommand("alarms", "Alarms: list, clear, test");
    Alarms->require_subcommand(1);
    AddSessionCommand<SsiInterface>(
        *Alarms, Ctx, "list", "List the current alarms",
        [](CSsiSession& S, const CSecret&) {
            nlohmann::json List = nlohmann::json::array();
            for (const SsiAlarmData& A : S.Client().GetCurrentAlarms())
                List.push_back(SsiAlarmJson(A));
            return nlohmann::json{{"alarms", List}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            if (Doc["alarms"].empty()) Out << "no alarms\n";
            for (const nlohmann::json& A : Doc["alarms"]) {
                const nlohmann::json& Level = A["levelName"];
                const nlohmann::json& Module = A["moduleName"];
                Out << A["codeHex"].get<std::string>() << "  "
                    << (Module.is_null() ? std::to_string(A["module"].get<uint32_t>())
                                         : Module.get<std::string>())
                    << "/" << A["location"] << "  "
                    << (Level.is_null() ? std::to_string(A["level"].get<uint32_t>())
                                        : Level.get<std::string>())
                    << "  x" << A["count"] << "  created " << A["created"] << " changed "
                    << A["changed"] << '\n';
            }
        });

    auto KeyP = std::make_shared<std::vector<std::string>>();
    auto* Clear = AddSessionCommand<SsiInterface>(
        *Alarms, Ctx, "clear", "Clear an alarm, given by its text key or code, module, location",
        [KeyP](CSsiSession& S, const CSecret&) {
            const std::optional<AlarmKey> Key = SsiParseKey(*KeyP);
            if (!Key)
                throw CCliError("an alarm is given as its 12-digit key (such as 0000001a0203) "
                                "or as CODE MODULE LOCATION");
            S.Client().ClearAlarm(*Key);
            return nlohmann::json{{"cleared", SsiKeyJson(*Key)}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            const nlohmann::json& K = Doc["cleared"];
            Out << "cleared alarm " << K["codeHex"].get<std::string>() << ' '
                << (K["moduleName"].is_null() ? std::to_string(K["module"].get<uint32_t>())
                                              : K["moduleName"].get<std::string>())
                << '/' << K["location"] << '\n';
        });
    Clear->add_option("KEY", *KeyP, "KEY, or CODE MODULE LOCATION (numbers: 0x for hexadecimal)")
        ->required()
        ->expected(1, 3);

    auto LevelP = std::make_shared<std::string>();
    auto* Test = AddSessionCommand<SsiInterface>(
        *Alarms, Ctx, "test", "Raise a test alarm of a level",
        [LevelP](CSsiSession& S, const CSecret&) {
            const std::optional<SsiAlarmLevel> Level = SsiParseLevel(*LevelP);
            if (!Level)
                throw CCliError("level '" + *LevelP + "': one of " +
                                QmfEnumNames(SsiAlarmLevelNames) + " or 0 to 5");
            S.Client().SetTestAlarm(*Level);
            return nlohmann::json{{"level", uint32_t(*Level)},
                                  {"levelName", QmfEnumName(SsiAlarmLevelNames, *Level)}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            Out << "raised a test alarm of level " << Doc["levelName"].get<std::string>() << '\n';
        });
    Test->add_option("LEVEL", *LevelP, QmfEnumNames(SsiAlarmLevelNames) + ", or 0 to 5")
        ->required();
}

std::atomic<bool> g_StopWatching{false};

extern "C" void StopWatching(int)
{
    g_StopWatching = true;
}

// SIGINT and SIGTERM end the watch instead of the program while it lasts.
class CStopSignals
{
public:
    CStopSignals()
    {
        g_StopWatching = false;
        struct sigaction Act = {};
        Act.sa_handler = StopWatching;
        ::sigemptyset(&Act.sa_mask);
        ::sigaction(SIGINT, &Act, &m_OldInt);
        ::sigaction(SIGTERM, &Act, &m_OldTerm);
    }
    ~CStopSignals()
    {
        ::sigaction(SIGINT, &m_OldInt, nullptr);
        ::sigaction(SIGTERM, &m_OldTerm, nullptr);
    }
    CStopSignals(const CStopSignals&) = delete;
    CStopSignals& operator=(const CStopSignals&) = delete;

private:
    struct sigaction m_OldInt = {};
    struct sigaction m_OldTerm = {};
};

struct WatchKind
{
    const char* NameP;
    const char* EventP;
    void (SsiClient::*Monitor)(bool);
};

const WatchKind WatchKinds[] = {
    {"files", "FileEvent", &SsiClient::MonitorFileEvents},
    {"modules", "ModuleEvent", &SsiClient::MonitorModuleEvents},
    {"alarms", "AlarmEvent", &SsiClient::MonitorNewAlarmEvents},
};

void AddWatch(CLI::App& Ssi, CCliContext& Ctx)
{
    struct Args
    {
        std::vector<std::string> Kinds;
        uint64_t Count = 0;
        double Seconds = 0;
    };
    auto A = std::make_shared<Args>();
    auto* Command = Ssi.add_subcommand(
        "watch", "Show file, module or alarm events as they come, until interrupted "
                 "(Ctrl-C), --count events or --seconds have passed");
    Command->add_option("KIND", A->Kinds, "files, modules, alarms (one or more)")
        ->required()
        ->check(CLI::IsMember({"files", "modules", "alarms"}));
    Command->add_option("-n,--count", A->Count, "End after this many events")
        ->check(CLI::PositiveNumber);
    Command->add_option("-s,--seconds", A->Seconds, "End after this many seconds")
        ->check(CLI::Range(0.001, 31536000.0));
    Ctx.OnSelected(Command, [&Ctx, A] {
        const CStopSignals Signals;
        WithSession<SsiInterface>(Ctx, [&](CSsiSession& S, const CSecret&) {
            std::vector<const WatchKind*> Kinds;
            for (const WatchKind& K : WatchKinds)
                if (std::find(A->Kinds.begin(), A->Kinds.end(), K.NameP) != A->Kinds.end())
                    Kinds.push_back(&K);
            nlohmann::json Names = nlohmann::json::array();
            for (const WatchKind* K : Kinds) {
                (S.Client().*(K->Monitor))(true);
                Names.push_back(K->NameP);
            }
            COutput& Out = Ctx.Output();
            std::string List;
            for (const WatchKind* K : Kinds)
                List += (List.empty() ? "" : ", ") + std::string(K->NameP);
            if (Out.Json())
                Out.JsonLine({{"watching", Names}});
            else
                Out.Line("watching " + List + " (Ctrl-C ends)");

            const auto Until = A->Seconds > 0
                                   ? std::chrono::steady_clock::now() +
                                         std::chrono::milliseconds(int64_t(A->Seconds * 1000))
                                   : std::chrono::steady_clock::time_point::max();
            uint64_t Seen = 0;
            bool Lost = false;
            while (!g_StopWatching && (A->Count == 0 || Seen < A->Count) &&
                   std::chrono::steady_clock::now() < Until) {
                const std::optional<QmcliEvent> E = S.Events().Next(std::chrono::milliseconds(100));
                if (!E) continue;
                if (Out.Json())
                    Out.JsonLine(E->Json());
                else
                    Out.Line(E->Text());
                for (const WatchKind* K : Kinds)
                    if (E->Name == K->EventP) ++Seen;
                if (E->Name == "DisconnectEvent") {
                    Lost = true;
                    break;
                }
            }
            if (Lost) throw CCliError("watch: the connection ended", {{"events", Seen}});
            for (const WatchKind* K : Kinds)
                (S.Client().*(K->Monitor))(false);
            if (Out.Json())
                Out.JsonLine({{"watched", Names}, {"events", Seen}});
            else
                Out.Line("watched " + List + ": " + std::to_string(Seen) +
                         (Seen == 1 ? " event" : " events"));
        });
    });
}

void AddValues(CLI::App& Ssi, CCliContext& Ctx)
{
    AddSessionCommand<SsiInterface>(
        Ssi, Ctx, "index", "Show the computer index of the server",
        [](CSsiSession& S, const CSecret&) {
            return nlohmann::json{{"computerIndex", S.Client().GetComputerIndex()}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            Out << "computer index " << Doc["computerIndex"] << '\n';
        });
    AddSessionCommand<SsiInterface>(
        Ssi, Ctx, "compat", "Show the server's compatibility number",
        [](CSsiSession& S, const CSecret&) {
            return nlohmann::json{{"compatibilityNumber", S.Client().GetCompatibilityNumber()}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            Out << "compatibility number " << Doc["compatibilityNumber"] << '\n';
        });
    AddSessionCommand<SsiInterface>(
        Ssi, Ctx, "group", "Show the user group of the logged-in user",
        [](CSsiSession& S, const CSecret&) {
            const SsiUserGroupLevel Level = S.Client().VerifyUserAccessGroup();
            const char* NameP = QmfEnumName(SsiUserGroupNames, Level);
            return nlohmann::json{
                {"userGroup", uint32_t(Level)},
                {"name", NameP ? nlohmann::json(NameP) : nlohmann::json(nullptr)}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            Out << "user group " << Doc["userGroup"];
            if (!Doc["name"].is_null()) Out << " (" << Doc["name"].get<std::string>() << ")";
            Out << '\n';
        });

    auto CodeP = std::make_shared<std::string>();
    auto* ErrText = AddSessionCommand<SsiInterface>(
        Ssi, Ctx, "errtext", "Show the server's text for a result code",
        [CodeP](CSsiSession& S, const CSecret&) {
            char* EndP = nullptr;
            errno = 0;
            const long long Code = std::strtoll(CodeP->c_str(), &EndP, 0);
            if (CodeP->empty() || *EndP != '\0' || errno != 0)
                throw CCliError("code '" + *CodeP + "': a number (0x for hexadecimal)");
            return nlohmann::json{{"code", Code}, {"text", S.Client().GetErrorText(Code)}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            Out << SsiHex8(Doc["code"].get<int64_t>()) << ": "
                << COutput::Printable(Doc["text"].get<std::string>()) << '\n';
        });
    ErrText->add_option("CODE", *CodeP, "Result code (0x for hexadecimal)")->required();
}

// The new password: from QUILLMOR_NEW_PASSWORD, or asked twice on the terminal.
CSecret NewPassword()
{
    if (const char* EnvP = std::getenv(NewPasswordEnvVar)) return CSecret(EnvP);
    std::optional<CSecret> FirstP = ReadHiddenLine("New password: ");
    if (!FirstP)
        throw CCliError(std::string("no new password: set ") + NewPasswordEnvVar +
                        " or run on a terminal");
    const std::optional<CSecret> AgainP = ReadHiddenLine("New password again: ");
    if (!AgainP || AgainP->Text() != FirstP->Text())
        throw CCliError("the new passwords differ; nothing was changed");
    return std::move(*FirstP);
}

void AddPasswd(CLI::App& Ssi, CCliContext& Ctx)
{
    AddSessionCommand<SsiInterface>(
        Ssi, Ctx, "passwd",
        "Change the password of the logged-in user (the new one from QUILLMOR_NEW_PASSWORD or "
        "asked on the terminal)",
        [&Ctx](CSsiSession& S, const CSecret& Old) {
            const CSecret New = NewPassword();
            S.Client().ChangePassword(Old.Text(), New.Text());
            return nlohmann::json{{"user", Ctx.Options().User}, {"changed", true}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            Out << "password of " << COutput::Printable(Doc["user"].get<std::string>())
                << " changed\n";
        });
}

void AddControl(CLI::App& Ssi, CCliContext& Ctx, const std::string& Name, const std::string& Help,
                void (SsiClient::*Operation)())
{
    AddSessionCommand<SsiInterface>(
        Ssi, Ctx, Name, Help,
        [Name, Operation](CSsiSession& S, const CSecret&) {
            (S.Client().*Operation)();
            return nlohmann::json{{"command", Name}, {"result", "Success"}};
        },
        [](std::ostream& Out, const nlohmann::json& Doc) {
            Out << Doc["command"].get<std::string>() << ": done\n";
        });
}

// backup and restore: start the request and wait for its outcome event.
void AddOutcome(CLI::App& Ssi, CCliContext& Ctx, bool Backup)
{
    struct Args
    {
        std::string Url;
        std::string Modules = "all";
    };
    auto A = std::make_shared<Args>();
    const std::string Name = Backup ? "backup" : "restore";
    auto* Command = Ssi.add_subcommand(
        Name, Backup ? "Back the system up to a path or URL and wait for the outcome"
                     : "Restore the system from a backup and wait for the outcome");
    Command->add_option("URL", A->Url, "Path or URL of the backup")->required();
    Command->add_option("--modules", A->Modules,
                        "Modules: all (default), none, a mask, or names separated by commas");
    Ctx.OnSelected(Command, [&Ctx, A, Name, Backup] {
        const std::optional<ModuleMask> Mask = SsiParseModules(A->Modules);
        if (!Mask) throw CCliError("--modules '" + A->Modules + "': all, none, a number or names");
        nlohmann::json Doc;
        WithSession<SsiInterface>(Ctx, [&](CSsiSession& S, const CSecret&) {
            const char* EventP = Backup ? "SystemBackupEvent" : "SystemRestoreEvent";
            if (Backup)
                S.Client().BackupSystem(A->Url, *Mask);
            else
                S.Client().RestoreSystem(A->Url, *Mask);
            Ctx.Output().Line(Name + " of modules " + SsiHex8(int64_t(uint32_t(*Mask))) + " " +
                              (Backup ? "to " : "from ") + A->Url + " started");
            const std::optional<QmcliEvent> E = S.WaitFor(EventP, OutcomeDeadline);
            if (!E) throw CCliError(Name + ": no outcome came");
            Doc = {{"url", A->Url},
                   {"modules", uint32_t(*Mask)},
                   {"event", E->Name},
                   {"result", E->Code}};
            if (E->Code != 0) {
                const std::string Text = QmcliCodeText(E->Code);
                nlohmann::json Detail = Doc;
                Detail["code"] = E->Code;
                throw CCliError(Name + " failed: " + Text, Detail);
            }
        });
        Ctx.Output().Result(Doc, [&](std::ostream& Out) {
            Out << Name << " of " << COutput::Printable(A->Url) << ": Success\n";
        });
    });
}

} // namespace

void AddSsiCommands(CLI::App& Program, CCliContext& Ctx)
{
    auto* Ssi = Program.add_subcommand(
        "ssi", "System status: files, alarms, watch, index, compat, group, passwd, errtext, "
               "pause, resume, failback, backup, restore");
    Ssi->require_subcommand(1);
    AddFiles(*Ssi, Ctx);
    AddAlarms(*Ssi, Ctx);
    AddWatch(*Ssi, Ctx);
    AddValues(*Ssi, Ctx);
    AddPasswd(*Ssi, Ctx);
    AddControl(*Ssi, Ctx, "pause", "Pause the system", &SsiClient::SystemPause);
    AddControl(*Ssi, Ctx, "resume", "Resume the paused system", &SsiClient::SystemResume);
    AddControl(*Ssi, Ctx, "failback", "Fail back to the primary computers", &SsiClient::FailBack);
    AddOutcome(*Ssi, Ctx, true);
    AddOutcome(*Ssi, Ctx, false);
}
