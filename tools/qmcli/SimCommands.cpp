// qmcli sim: commands to a qmsim running on this machine, through its control socket
// (DATADIR/control.sock, see qmsim/CSimControl.h). sim inject makes the simulated messaging
// infrastructure send one request of a kind now: a device's report, answer or message, or a
// change. Its options are the inject command's values, from the simulator's table of kinds.
// sim stats prints the simulator's statistics (qmsim/SimStats.h).
#include "Qmf/CQmfCfgFile.h"
#include "Qmf/CQmfCfgNode.h"
#include "Qmf/CQmfCfgValue.h"
#include "Qmf/CQmfException.h"
#include "qmcli/CliContext.h"
#include "qmcli/CliError.h"
#include "qmcli/Commands.h"
#include "qmcli/ParsedOption.h"
#include "qmcli/ValueForms.h"
#include "qmsim/CSimControl.h"
#include "qmsim/CSimHost.h"
#include "qmsim/SimFiles.h"
#include "qmsim/services/cmi/SimCmiKinds.h"

#include <CLI/CLI.hpp>

#include <map>
#include <ostream>

namespace {

// Keeps only the text of each entry of SIM_CMI_VALUES, so a name's index is its place in that
// list. The same index is the bit tested in a kind's Values mask and the key of
// InjectArgs::Values.
#define QM_SIM_VALUE_NAME(Name, Text) Text,
constexpr const char* ValueNames[] = {SIM_CMI_VALUES(QM_SIM_VALUE_NAME)};
#undef QM_SIM_VALUE_NAME

// The values that are text; status is text when it is a name, a number otherwise.
bool IsText(uint32_t Bit, const std::string& Given)
{
    // A status of 0x10 is thus sent as a number, and one that does not parse as a number is sent
    // as text.
    if (Bit == SimCmiValue_Text_Bit) return true;
    return Bit == SimCmiValue_Status_Bit && !QmcliParseNumber(Given);
}

// What the option callbacks gather while the command line is read, and what Request() then turns
// into the control request.
struct InjectArgs
{
    std::string DataDir = SimDefaultDataDir();
    SimCmiKind Kind = SimCmiKind::Delivered;
    uint32_t Device = 0;
    // msn, session, appid, then the kind's values, as given.
    std::map<std::string, uint32_t> Numbers;
    // By bit number. The text is kept as given, because whether it is sent as text or as a number
    // is decided only in Request().
    std::map<uint32_t, std::string> Values;
};

// The control request of one inject command, written by the library's own text form, so that a
// text value reads back as the one value it is.
std::string Request(const InjectArgs& A)
{
    // The request is a configuration file in memory with one "cmi" node. It is never written to
    // disk, only exported as text.
    TQmfRef<CQmfCfgFile> FileP = new CQmfCfgFile("control", 0, 1, 0);
    CQmfCfgNode* NodeP = FileP->Root()->AddChild("cmi", 1);
    *NodeP->AddValue("command") = "inject";
    *NodeP->AddValue("kind") = QmfEnumName(SimCmiKindNames, A.Kind);
    *NodeP->AddValue("device") = A.Device;
    // Only the options that were given are here, so one left out is absent from the request
    // instead of being sent as 0. The map yields them by name: appid, msn, session.
    for (const auto& [Name, Value] : A.Numbers)
        *NodeP->AddValue(Name.c_str()) = Value;
    for (const auto& [Bit, Given] : A.Values) {
        CQmfCfgValue& V = *NodeP->AddValue(ValueNames[Bit]);
        // The number can be taken without a check because the option's callback in AddInject has
        // already refused a value that is neither text nor a number. A new caller has to keep to
        // that.
        if (IsText(Bit, Given))
            V = Given.c_str();
        else
            V = uint32_t(*QmcliParseNumber(Given));
    }
    std::string Text;
    FileP->ExportText(&Text);
    return Text;
}

// Sends one command to the control socket in DataDir; the text of its "ok" answer.
std::string Ask(const std::string& DataDir, const std::string& Request, const char* CommandP)
{
    const std::string Path = DataDir + "/" + CSimControl::FileNameP;
    std::string Answer;
    try {
        // A socket that cannot be reached ends with the connection exit code, which sets it apart
        // from a command that qmsim received and refused.
        Answer = CSimControl::Send(Path, Request);
    } catch (const std::runtime_error& E) {
        throw CCliError(std::string("cannot reach qmsim's control socket ") + E.what(),
                        {{"file", Path}}, QmcliExitConnection);
    }
    // The newlines go first, so an answer of newlines alone counts as no answer.
    while (!Answer.empty() && Answer.back() == '\n')
        Answer.pop_back();
    // The space belongs to the mark: "ok done" gives "done", while a bare "ok" is an error. An
    // answer without the mark becomes the error's text.
    if (Answer.rfind("ok ", 0) != 0)
        throw CCliError(std::string(CommandP) + ": " +
                            (Answer.empty() ? "qmsim gave no answer" : Answer),
                        {{"file", Path}});
    return Answer.substr(3);
}

// The request is sent while Doc is being built, so when Ask() throws, no result is printed.
void Inject(CCliContext& Ctx, const InjectArgs& A)
{
    const nlohmann::json Doc = {{"kind", QmfEnumName(SimCmiKindNames, A.Kind)},
                                {"device", A.Device},
                                {"injected", Ask(A.DataDir, Request(A), "sim inject")}};
    Ctx.Output().Result(Doc, [&](std::ostream& Out) {
        Out << "injected " << Doc["injected"].get<std::string>() << '\n';
    });
}

void AddInject(CLI::App& Sim, CCliContext& Ctx)
{
    // Shared by all the callbacks below, which run after this function has returned.
    auto A = std::make_shared<InjectArgs>();
    auto* Command = Sim.add_subcommand(
        "inject", "Make the simulated messaging infrastructure send a request now: a report, a "
                  "device's answer or message, or a change (see qmsim's control socket)");
    AddParsedOption<SimCmiKind>(
        *Command, "KIND", [](const std::string& T) { return QmfEnumFromName(SimCmiKindNames, T); },
        [A](SimCmiKind K) { A->Kind = K; }, "one of " + QmfEnumNames(SimCmiKindNames),
        "The kind: " + QmfEnumNames(SimCmiKindNames))
        ->required();
    Command->add_option("-d,--data-dir", A->DataDir,
                        "qmsim's data directory, which holds its control socket (default "
                        "qmsim's)");
    // Makes the callback of one numeric option. The device has a field of its own because it is
    // required and part of each request; the others go into Numbers, where being present means
    // being given.
    auto Number = [A](const std::string& Name) {
        return [A, Name](const std::string& Given) {
            const std::optional<uint64_t> N = QmcliParseNumber(Given);
            // 4294967295 is the largest number taken; 4294967296 is refused here instead of being
            // cut to 0 by the cast below.
            if (!N || *N > UINT32_MAX)
                throw CLI::ValidationError("--" + Name, "a number, not '" + Given + "'");
            if (Name == "device")
                A->Device = uint32_t(*N);
            else
                A->Numbers[Name] = uint32_t(*N);
        };
    };
    Command
        ->add_option_function<std::string>("--device", Number("device"),
                                           "The device (or group) it is about")
        ->required();
    Command->add_option_function<std::string>("--msn", Number("msn"),
                                              "The queued message a report or answer is about");
    Command->add_option_function<std::string>("--session", Number("session"),
                                              "Send it to this session (qmsim's connection line)");
    Command->add_option_function<std::string>("--appid", Number("appid"),
                                              "Send it to the sessions of this application id");
    // Each value of the simulator's table becomes an option, whatever the kind, since the kind is
    // not known when the options are declared. Whether a value fits the kind is checked further
    // down.
    for (uint32_t Bit = 0; Bit < SimCmiValueCount; ++Bit)
        Command->add_option_function<std::string>(
            std::string("--") + ValueNames[Bit],
            [A, Bit](const std::string& Given) {
                // A status passes in either form, because IsText() is true for one that is not a
                // number. The message is thus for the values that are numbers only.
                if (!IsText(Bit, Given) && !QmcliParseNumber(Given))
                    throw CLI::ValidationError(std::string("--") + ValueNames[Bit],
                                               "a number, not '" + Given + "'");
                A->Values[Bit] = Given;
            },
            std::string("The kind's value ") + ValueNames[Bit]);
    // This check needs both KIND and the options, which may come in either order on the command
    // line, so it cannot be made in an option's own callback.
    Ctx.CheckWhenSelected(Command, [A] {
        // One bit for each value the kind takes: with a mask of 5 (binary 101) the values at index
        // 0 and 2 pass, and the one at index 1 is refused by name.
        const uint32_t Takes = SimCmiKindOf(A->Kind).Values;
        for (const auto& [Bit, Given] : A->Values)
            if (!(Takes & (1u << Bit)))
                throw CLI::ValidationError(std::string("--") + ValueNames[Bit],
                                           std::string(QmfEnumName(SimCmiKindNames, A->Kind)) +
                                               " does not take " + ValueNames[Bit]);
    });
    Ctx.OnSelected(Command, [&Ctx, A] { Inject(Ctx, *A); });
}

void Stats(CCliContext& Ctx, const std::string& DataDir)
{
    // The same form of request as for inject, under the simulator host's own node instead of
    // "cmi".
    TQmfRef<CQmfCfgFile> FileP = new CQmfCfgFile("control", 0, 1, 0);
    *FileP->Root()->AddChild(CSimHost::ControlNodeP, 1)->AddValue("command") = "stats";
    std::string Request;
    FileP->ExportText(&Request);
    const std::string Text = Ask(DataDir, Request, "sim stats");
    // With exceptions off, text that is not JSON gives a discarded value. That is not an object
    // either, so the one check below covers both broken JSON and JSON of another type.
    const nlohmann::json Doc = nlohmann::json::parse(Text, nullptr, false);
    if (!Doc.is_object()) throw CCliError("sim stats: qmsim's answer is not a JSON object");
    // The plain form prints the answer as it came, not Doc written out again, so the simulator's
    // own layout and order of keys are kept.
    Ctx.Output().Result(Doc, [&](std::ostream& Out) { Out << Text << '\n'; });
}

void AddStats(CLI::App& Sim, CCliContext& Ctx)
{
    // Holds the default until the option overwrites it, and is shared with the callback because
    // that runs after this function has returned.
    auto DataDir = std::make_shared<std::string>(SimDefaultDataDir());
    auto* Command = Sim.add_subcommand(
        "stats", "Print the simulator's statistics as one JSON object: its transport task, "
                 "pools, descriptors and memory, and per interface what it served");
    Command->add_option("-d,--data-dir", *DataDir,
                        "qmsim's data directory, which holds its control socket (default "
                        "qmsim's)");
    Ctx.OnSelected(Command, [&Ctx, DataDir] { Stats(Ctx, *DataDir); });
}

} // namespace

void AddSimCommands(CLI::App& Program, CCliContext& Ctx)
{
    auto* Sim = Program.add_subcommand("sim", "A qmsim on this machine: inject, stats");
    // sim does nothing by itself, so a command line that names no subcommand of it is an error.
    Sim->require_subcommand(1);
    AddInject(*Sim, Ctx);
    AddStats(*Sim, Ctx);
}
