// qmcli dpi <operation>: one command per row of the provisioning operation table, named after
// the operation (GetDeviceFromLName is get-device-from-lname). Keys and texts are positional
// arguments; a record to send is read from --record FILE (a configuration file whose values are
// named after the record's fields) and from one option per field of its description, secrets
// only from files or the environment; rows read are shown by their descriptions.
#include "qmcli/dpi/DpiCommands.h"

#include "Interface/DpiRequests.h"
#include "Tavrin/DpiClient.h"
#include "qmcli/CliContext.h"
#include "qmcli/InterfaceSession.h"
#include "qmcli/ParsedOption.h"
#include "qmcli/ValueForms.h"
#include "qmcli/dpi/DpiCall.h"
#include "qmcli/dpi/DpiSession.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace Tavrin::QuillmorDotNet;

namespace {

// What an operation takes from the command line.
struct CDpiArgSpec
{
    // At most two names, since CDpiCall::Keys has two places; the position here is the index
    // there.
    std::vector<const char*> KeyNames;
    // Null when the operation takes no text.
    const char* TextNameP = nullptr;
    // Null when the operation sends no record. The option callbacks keep pointers into the
    // description, so it must outlive the parsing; the Layout members it is taken from do.
    const DpiRecordInfo* RecordP = nullptr;
};

using DpiOperationFn = nlohmann::json (*)(DpiClient& Client, const CDpiCall& Call);

// "GetDeviceFromLName" as "get-device-from-lname".
std::string CommandName(const char* OpP)
{
    // A dash goes before a capital only when the character before it is not a capital, which keeps
    // a run of capitals together: in "LName" the N follows L and gets none, giving "lname".
    std::string Name;
    for (const char* P = OpP; *P; ++P) {
        const auto C = static_cast<unsigned char>(*P);
        if (std::isupper(C) && P != OpP && !std::isupper(static_cast<unsigned char>(P[-1])))
            Name += '-';
        Name += char(std::tolower(C));
    }
    return Name;
}

// "AliasP" as "ALIAS", "PAddr" as "PADDR".
std::string ArgumentName(const char* NativeP)
{
    std::string Name = NativeP;
    // A final P is dropped only after a lower-case letter, so a name such as "IP" would stay
    // whole. The size test comes first because the next condition reads the last character but
    // one.
    if (Name.size() > 1 && Name.back() == 'P' &&
        std::islower(static_cast<unsigned char>(Name[Name.size() - 2])))
        Name.pop_back();
    for (char& C : Name)
        C = char(std::toupper(static_cast<unsigned char>(C)));
    return Name;
}

// The options of a record's fields: one per field that is neither reserved nor nested, a file
// for each secret.
void AddFieldOptions(CLI::App& Command, const DpiRecordInfo& Layout,
                     const std::shared_ptr<CDpiCall>& A)
{
    Command.add_option("--record", A->RecordFile,
                       "Configuration file (text or image; - for standard input) whose values, "
                       "named after the fields, make the record; nested records are its nodes");
    for (const DpiFieldInfo& F : Layout) {
        if (F.Kind == DpiFieldKind::Reserved || F.Kind == DpiFieldKind::Nested) continue;
        // Points at the element of the description and not at the loop's variable, so the
        // callbacks can use it after the loop has moved on.
        const DpiFieldInfo* FieldP = &F;
        if (DpiSecretField(Layout, F)) {
            // Only the path is kept at this point. MakeRecord reads the file later, when the
            // record is put together.
            Command.add_option_function<std::string>(
                std::string("--") + F.NameP + "-file",
                [A, FieldP](const std::string& Path) { A->SecretFiles.emplace_back(FieldP, Path); },
                std::string("Read the secret ") + F.NameP + " from this file (or from " +
                    DpiSecretEnvName(F) + " in the environment): " + DpiFieldExpects(Layout, F));
            continue;
        }
        // The text is turned into the field's bytes while the command line is parsed; MakeRecord
        // then only copies them to the field's offset, over whatever the record file gave.
        AddParsedOption<std::vector<uint8_t>>(
            Command, std::string("--") + F.NameP,
            [&Layout, FieldP](const std::string& Text) {
                return DpiParseField(Layout, *FieldP, Text);
            },
            [A, FieldP](std::vector<uint8_t> Image) { A->Fields.emplace_back(FieldP, Image); },
            DpiFieldExpects(Layout, F), DpiFieldExpects(Layout, F));
    }
}

// Chooses the form by the keys present in the document: rows from a read, a count, or neither,
// which leaves the operation's name that AddOperation stored.
void PrintResult(std::ostream& Out, const nlohmann::json& Doc)
{
    if (Doc.contains("rows"))
        DpiPrintRows(Out, Doc);
    else if (Doc.contains("count"))
        Out << Doc["count"] << '\n';
    else
        Out << Doc["operation"].get<std::string>() << ": done\n";
}

// Builds one command from a row of the table: the Spec decides its arguments and options, Run
// makes the client call, and one shared CDpiCall carries the parsed values between them. OpP is
// kept by the callback, so it must be a string that lives on, as the literal made by
// QM_CLI_OPERATION does.
void AddOperation(CLI::App& Dpi, CCliContext& Ctx, const char* OpP, uint32_t ID,
                  const CDpiArgSpec& Spec, bool Reads, DpiOperationFn Run)
{
    auto A = std::make_shared<CDpiCall>();
    std::string Help = std::string(OpP) + " (operation " + std::to_string(ID) + ")";
    if (Spec.RecordP) Help += ": sends one " + std::string(Spec.RecordP->NameP);
    // Stays empty for an operation that sends no record, as there is then nothing to make.
    std::function<void()> Prepare;
    if (Spec.RecordP) Prepare = [A, LayoutP = Spec.RecordP] { A->MakeRecord(*LayoutP); };
    auto* Command = AddSessionCommand<DpiInterface>(
        Dpi, Ctx, CommandName(OpP), Help,
        [A, OpP, Run](CDpiSession& S, const CSecret&) {
            nlohmann::json Doc = Run(S.Client(), *A);
            Doc["operation"] = OpP;
            return Doc;
        },
        PrintResult, Prepare);
    // Names without dashes are positional to CLI11 and are filled in the order they are added, so
    // the first key typed lands in Keys[0].
    for (size_t i = 0; i < Spec.KeyNames.size(); ++i)
        AddParsedOption<uint32_t>(
            *Command, ArgumentName(Spec.KeyNames[i]), QmcliParseUnsigned32,
            [A, i](uint32_t K) { A->Keys[i] = K; }, "a 32-bit number",
            std::string(Spec.KeyNames[i]) + " (0x for hexadecimal)")
            ->required();
    if (Spec.TextNameP)
        Command->add_option(ArgumentName(Spec.TextNameP), A->Text, Spec.TextNameP)->required();
    if (Spec.RecordP) AddFieldOptions(*Command, *Spec.RecordP, A);
    // What follows concerns rows that come back. An option meant for all operations has to be
    // added above this line.
    if (!Reads) return;
    Command->add_flag("--show-secrets", A->ShowSecrets,
                      "Show passwords and keys instead of masking them (and write them with "
                      "--output)");
    // Save dereferences OutP, and Json calls Save only when Output is set. Since --output is added
    // here as well, no command can have one without the other.
    A->OutP = &Ctx.Output();
    Command->add_option("-o,--output", A->Output,
                        "Write the one row read as a record file for --record (- for standard "
                        "output); secrets only with --show-secrets");
    Command->add_flag("-f,--force", A->Force, "Replace the output file when it exists");
    Ctx.CheckWhenSelected(Command, [&Ctx, A] { Ctx.CheckOutputPath("--output", A->Output); });
}

// Each row's arguments, call and result, by the kinds of DpiRequests.h.
#define QM_CLI_SPEC_None                                                                           \
    CDpiArgSpec {}
// The parameter is only turned into a string, which names the argument in the help; the value
// travels through Keys.
#define QM_CLI_SPEC_U32(Name)                                                                      \
    CDpiArgSpec                                                                                    \
    {                                                                                              \
        {                                                                                          \
#Name                                                                                  \
        }                                                                                          \
    }
#define QM_CLI_SPEC_TwoU32(A, B)                                                                   \
    CDpiArgSpec                                                                                    \
    {                                                                                              \
        {                                                                                          \
#A, #B                                                                                 \
        }                                                                                          \
    }
#define QM_CLI_SPEC_Text(Name)                                                                     \
    CDpiArgSpec                                                                                    \
    {                                                                                              \
        {}, #Name                                                                                  \
    }
// The braces fill CDpiArgSpec in the order of its members: no keys, no text, then the record's
// description. Reordering the members would break this.
#define QM_CLI_SPEC_Cltn(T)                                                                        \
    CDpiArgSpec                                                                                    \
    {                                                                                              \
        {}, nullptr, &T::Layout                                                                    \
    }
// Asks nothing of the command line, like None, and the matching PASS macro hands the client call
// no argument.
#define QM_CLI_SPEC_Keys                                                                           \
    CDpiArgSpec {}
#define QM_CLI_PASS_None
// The PASS macros expand inside the lambda of QM_CLI_OPERATION, where A is the CDpiCall.
#define QM_CLI_PASS_U32(Name) A.Keys[0]
// The parameters must not be called A: the preprocessor would then replace the A of A.Keys with
// the key's name.
#define QM_CLI_PASS_TwoU32(X, Y) A.Keys[0], A.Keys[1]
#define QM_CLI_PASS_Text(Name) A.Text
// The collection is a temporary that lives until the end of the full expression, so the raw
// pointer is good for the duration of the client call and no longer.
#define QM_CLI_PASS_Cltn(T) A.Rows<DpiCltnOf<T>>().get()
#define QM_CLI_PASS_Keys
// Only a collection result counts as reading; it gives the command --show-secrets, --output and
// --force.
#define QM_CLI_READS_None false
#define QM_CLI_READS_Count false
#define QM_CLI_READS_Cltn(T) true
// The comma operator runs the call first and drops its value, so the result object is built only
// if the call returns without throwing.
#define QM_CLI_RESULT_None(Call) ((Call), nlohmann::json{{"result", QmcliCodeJson(0)}})
#define QM_CLI_RESULT_Count(Call)                                                                  \
    nlohmann::json                                                                                 \
    {                                                                                              \
        {                                                                                          \
            "count", (Call)                                                                        \
        }                                                                                          \
    }
// Takes the type alone and leaves a bare A.Json. The parenthesized client call that follows it in
// QM_CLI_OPERATION becomes its argument, so Cltn(T) ends up as A.Json(C.Op(...)).
#define QM_CLI_RESULT_Cltn(T) A.Json
// Pasting works on the kind together with its own arguments: with U32(Name) as Arg,
// QM_CLI_SPEC_##Arg becomes QM_CLI_SPEC_U32(Name). A new kind in the table therefore needs its
// SPEC and PASS macros, or its READS and RESULT macros. The lambda captures nothing, as it must to
// convert to the plain function pointer DpiOperationFn.
#define QM_CLI_OPERATION(Op, ID, Request, Arg, Out)                                                \
    AddOperation(Dpi, Ctx, #Op, ID, QM_CLI_SPEC_##Arg, QM_CLI_READS_##Out,                         \
                 [](DpiClient& C, [[maybe_unused]] const CDpiCall& A) {                            \
                     return nlohmann::json(QM_CLI_RESULT_##Out(C.Op(QM_CLI_PASS_##Arg)));          \
                 });

} // namespace

void AddDpiOperationCommands(CLI::App& Dpi, CCliContext& Ctx)
{
    // Expands to one AddOperation call per row of the table. The macro uses Dpi and Ctx by name,
    // so these parameters cannot be renamed on their own.
    DPI_REQUESTS(QM_CLI_OPERATION)
}
