// The record a provisioning command sends, and rows as text.
#include "qmcli/dpi/DpiCall.h"

#include "qmcli/CfgFileAccess.h"
#include "qmcli/CliError.h"
#include "qmcli/Output.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// Secrets are short: a file holding more is not one.
constexpr size_t SecretFileLimit = 4096;

// Trims at most one line end, so any other blanks or line ends stay part of the secret: "abc\r\n"
// gives "abc", but "abc\n\n" keeps one "\n". An empty file gives an empty text, which SetSecret
// still hands to the field's parser.
std::string ReadSecretFile(const std::string& Path)
{
    std::ifstream In(Path, std::ios::binary);
    if (!In) throw CCliError("cannot read " + Path, {{"file", Path}});
    std::string Text;
    char Buf[512];
    // The short last block makes read fail although its bytes have arrived, hence the test of
    // gcount: 1300 bytes come as 512, 512 and 276, and the next round gets 0 and ends the loop.
    while (In.read(Buf, sizeof Buf) || In.gcount()) {
        Text.append(Buf, size_t(In.gcount()));
        // Tested inside the loop, so a huge or endless input is given up within one block of
        // passing the limit. A trailing line end still counts here.
        if (Text.size() > SecretFileLimit)
            throw CCliError(Path + " is too long for a secret", {{"file", Path}});
    }
    // A file written by an editor or echo ends its one line.
    if (!Text.empty() && Text.back() == '\n') Text.pop_back();
    if (!Text.empty() && Text.back() == '\r') Text.pop_back();
    return Text;
}

// The error names the source (a variable or a file path) and what the field expects, and leaves
// out the text, which is the secret itself.
void SetSecret(std::vector<uint8_t>& Record, const DpiRecordInfo& Layout, const DpiFieldInfo& F,
               const std::string& Text, const std::string& Source)
{
    const std::optional<std::vector<uint8_t>> Image = DpiParseField(Layout, F, Text);
    if (!Image)
        throw CCliError(Source + ": " + F.NameP + " must be " + DpiFieldExpects(Layout, F),
                        {{"field", F.NameP}});
    std::copy(Image->begin(), Image->end(), Record.begin() + F.Offset);
}

} // namespace

void CDpiCall::MakeRecord(const DpiRecordInfo& Layout)
{
    // Fields that no source sets stay zero. Rows copies a whole record out of this buffer, so it
    // must be sized here, for the same record type, before Rows is called.
    Record.assign(Layout.Size, 0);
    if (!RecordFile.empty()) {
        const CfgSource Source = ReadCfg(RecordFile);
        const TQmfRef<CQmfCfgFile> FileP = Load(Source);
        DpiRecordFromCfg(*FileP->Root(), Layout, Record.data());
    }
    for (const DpiFieldInfo& F : Layout) {
        if (!DpiSecretField(Layout, F)) continue;
        const std::string Env = DpiSecretEnvName(F);
        if (const char* ValueP = std::getenv(Env.c_str()))
            SetSecret(Record, Layout, F, ValueP, Env);
    }
    // Comes after the environment, so a field given both ways takes the file's secret.
    for (const auto& [FieldP, Path] : SecretFiles)
        SetSecret(Record, Layout, *FieldP, ReadSecretFile(Path), Path);
    for (const auto& [FieldP, Image] : Fields)
        std::copy(Image.begin(), Image.end(), Record.begin() + FieldP->Offset);
}

void CDpiCall::WrongRowCount(int64_t Count) const
{
    throw CCliError("--output takes one row; the server sent " + std::to_string(Count),
                    {{"file", Output}});
}

void CDpiCall::Save(const DpiRecordInfo& Layout, const uint8_t* RecP) const
{
    TQmfRef<CQmfCfgFile> FileP(new CQmfCfgFile(Layout.NameP, 0, 1, 0));
    DpiRecordToCfg(*FileP->Root(), Layout, RecP, ShowSecrets);
    SaveCfg(*FileP, CfgForm::Text, Output, Force, *OutP);
}

void DpiPrintRows(std::ostream& Out, const nlohmann::json& Doc)
{
    if (Doc.contains("output")) {
        // With "-" the record itself went to standard output, and a "wrote" line would end up
        // mixed into it.
        if (Doc["output"] != "-")
            Out << "wrote " << COutput::Printable(Doc["output"].get<std::string>()) << '\n';
        return;
    }
    const DpiRecordInfo* LayoutP = DpiRecordNamed(Doc["record"].get<std::string>());
    const nlohmann::json& Rows = Doc["rows"];
    if (Rows.empty() || !LayoutP) {
        Out << "no rows\n";
        return;
    }
    const bool Short = LayoutP->FieldCount <= 2;
    bool First = true;
    for (const nlohmann::json& Row : Rows) {
        if (Short) {
            const char* Sep = "";
            for (const DpiFieldInfo& F : *LayoutP) {
                // Row is const, so this lookup cannot create a missing key: a row must hold each
                // field of its description.
                const nlohmann::json& V = Row[F.NameP];
                Out << Sep << (V.is_string() ? COutput::Printable(V.get<std::string>()) : V.dump());
                Sep = " ";
            }
            Out << '\n';
            continue;
        }
        if (!First) Out << '\n';
        First = false;
        DpiPrintRecord(Out, *LayoutP, Row);
    }
}
