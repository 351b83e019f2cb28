// CQmfCfgExporter: the exact texts of the header, nodes and values of the text form.
#include "qmf/CQmfCfgExporter.h"

#include "Qmf/CQmfCfgFile.h"
#include "Qmf/CQmfCfgValue.h"
#include "Qmf/CQmfParseException.h"
#include "Qmf/QmfResultCodes.h"
#include "Qmf/QmfString.h"
#include "qmf/QmfCfgFileIo.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace {
// Amount of pending text at which Flush() writes to the file.
constexpr size_t kWorkArea = 65536;
constexpr uint32_t kBytesPerLine = 32;
} // namespace

CQmfCfgExporter::CQmfCfgExporter(std::string* OutP, std::FILE* f) : m_Out(*OutP), m_File(f)
{
    // Flush() is called between items, not within them, so text can run past the threshold; the
    // extra half leaves room for that without reallocating.
    if (m_File) m_Out.reserve(kWorkArea + kWorkArea / 2);
}

// Without a file the text just collects in m_Out, which is how ExportText() gets its result. With
// one, text below kWorkArea waits for more unless Always is set.
void CQmfCfgExporter::Flush(bool Always)
{
    if (!m_File || (!Always && m_Out.size() < kWorkArea)) return;
    if (!m_Out.empty() && std::fwrite(m_Out.data(), 1, m_Out.size(), m_File) != m_Out.size())
        throw CQmfParseException(QmfRc::FileIoError, "I/O error");
    m_Out.clear();
}

void CQmfCfgExporter::PutIndent(uint32_t Level)
{
    // Comparing by division keeps Level * 4 from overflowing for a very large Level.
    const uint32_t Blanks = Level > QmfMaxIndent / 4 ? QmfMaxIndent : Level * 4;
    Put(QmfIndent(static_cast<int>(Blanks)));
}

void CQmfCfgExporter::PutU32(uint32_t Val)
{
    // Sixteen characters are enough: the longest results are 4294967295 here and -2147483648 in
    // PutI32(). to_chars writes no terminator, so the length comes from the returned end.
    char Text[16];
    Put(std::string_view(Text, std::to_chars(Text, Text + sizeof Text, Val).ptr - Text));
}

void CQmfCfgExporter::PutI32(int32_t Val)
{
    char Text[16];
    Put(std::string_view(Text, std::to_chars(Text, Text + sizeof Text, Val).ptr - Text));
}

// As "%g" writes it, unless that text would read back as another value: then with the fewest
// further digits that keep it. NaN has no text form that reads back.
void CQmfCfgExporter::PutDouble(double Val)
{
    // "%g" would write "inf", which reads back as 0; this reads back as infinity.
    if (std::isinf(Val)) {
        Put(Val < 0 ? "-1e+999" : "1e+999");
        return;
    }
    char Text[64];
    // 0.1 stops at once with "0.1"; a third reads back differently from "0.333333" and goes on to
    // 16 digits. Seventeen significant digits identify any double, so the loop ends there at the
    // latest. NaN never equals itself and needs its own exit.
    for (int Precision = 6;; ++Precision) {
        const auto End =
            std::to_chars(Text, Text + sizeof Text, Val, std::chars_format::general, Precision).ptr;
        double Back = 0;
        std::from_chars(Text, End, Back);
        if (Back == Val || std::isnan(Val) || Precision == 17) {
            Put(std::string_view(Text, End - Text));
            return;
        }
    }
}

// Index 0 is left out: "Port" stands for index 0, "Port[2]" for index 2.
void CQmfCfgExporter::PutElementName(const char* NameP, uint32_t Ndx)
{
    Put(NameP ? NameP : "");
    if (Ndx) {
        Put("[");
        PutU32(Ndx);
        Put("]");
    }
}

// Copies whole runs between special characters. The character to be escaped starts the next run,
// so it follows its backslash without being put separately: a"b goes out as a, then the backslash,
// then "b.
void CQmfCfgExporter::PutEscaped(const char* TextP, uint32_t Len)
{
    const char* RunP = TextP;
    const char* EndP = TextP + Len;
    for (const char* CharP = TextP; CharP != EndP; ++CharP) {
        if (*CharP != '\\' && *CharP != '"') continue;
        Put(std::string_view(RunP, CharP - RunP));
        Put("\\");
        RunP = CharP;
    }
    Put(std::string_view(RunP, EndP - RunP));
}

// The line break comes before each line except the first, so the caller's semicolon follows the
// last digit directly. 70 bytes give lines of 32, 32 and 6 bytes.
void CQmfCfgExporter::Binary(const uint8_t* DataP, uint32_t Len, uint32_t Level)
{
    static constexpr char kHex[] = "0123456789abcdef";
    for (uint32_t Off = 0; Off < Len; Off += kBytesPerLine) {
        if (Off) Put("\n");
        PutIndent(Level + 1);
        const uint32_t LineLen = Len - Off < kBytesPerLine ? Len - Off : kBytesPerLine;
        char Line[2 * kBytesPerLine];
        for (uint32_t i = 0; i < LineLen; ++i) {
            Line[2 * i] = kHex[DataP[Off + i] >> 4];
            Line[2 * i + 1] = kHex[DataP[Off + i] & 0xF];
        }
        Put(std::string_view(Line, 2 * LineLen));
        // Flushing per line keeps a large binary from piling up in memory.
        Flush(false);
    }
}

void CQmfCfgExporter::Value(const CQmfCfgValue* ValueP, uint32_t Level)
{
    // Indexed by value type, so the positions must match the type constants. A null entry marks a
    // type without a text form, and such a value is skipped entirely.
    static constexpr const char* kKeywords[] = {nullptr, "u32 ",    "i32 ",    "bool ",  nullptr,
                                                nullptr, "binary ", "string ", "double "};
    const uint32_t Type = ValueP->ValueType();
    if (Type >= sizeof kKeywords / sizeof kKeywords[0] || !kKeywords[Type]) return;
    PutIndent(Level);
    Put(kKeywords[Type]);
    PutElementName(ValueP->NameP(), ValueP->Ndx());
    switch (Type) {
    case QmfCfgU32:
        Put("="), PutU32(ValueP->U32());
        break;
    case QmfCfgI32:
        Put("="), PutI32(ValueP->I32());
        break;
    case QmfCfgBool:
        Put(ValueP->Bool() ? "=true" : "=false");
        break;
    case QmfCfgDouble:
        Put("="), PutDouble(ValueP->Double());
        break;
    case QmfCfgString: {
        // DataLen() counts the terminator, which is not exported: 6 becomes 5. The test for zero
        // keeps the subtraction from wrapping.
        const uint32_t Len = ValueP->DataLen() ? ValueP->DataLen() - 1 : 0;
        Put("=\"");
        // The limit applies to the text before escaping, so the output can be longer than
        // QmfCfgMaxStringText.
        PutEscaped(reinterpret_cast<const char*>(ValueP->DataP()),
                   Len < QmfCfgMaxStringText ? Len : QmfCfgMaxStringText);
        Put("\"");
        break;
    }
    case QmfCfgBinary: {
        const uint32_t Len = ValueP->DataLen();
        Put("=\n");
        Binary(ValueP->DataP(), Len < QmfCfgMaxBinaryText ? Len : QmfCfgMaxBinaryText, Level);
        break;
    }
    }
    Put(";\n");
}

void CQmfCfgExporter::Values(const CQmfCfgNode* NodeP, uint32_t Level)
{
    for (const CQmfCfgElement* ElemP : NodeP->Values()) {
        Value(static_cast<const CQmfCfgValue*>(ElemP), Level);
        Flush(false);
    }
}

// Walks the tree depth first with its own stack, putting a node's values before its children. The
// stack size is the indent level: with only the root open, children are indented by 1 and the
// closing brace by 0.
void CQmfCfgExporter::Nodes(const CQmfCfgNode* RootP)
{
    struct Frame
    {
        const CQmfCfgNode* NodeP;
        decltype(RootP->Children().begin()) Next;
    };
    Put("{\n");
    Values(RootP, 1);
    std::vector<Frame> Open{{RootP, RootP->Children().begin()}};
    while (!Open.empty()) {
        Frame& Top = Open.back();
        const auto Level = static_cast<uint32_t>(Open.size());
        if (Top.Next == Top.NodeP->Children().end()) {
            PutIndent(Level - 1);
            Put("}\n");
            Open.pop_back();
            continue;
        }
        // Next must be advanced before the push_back below, which may move the frames and leave
        // Top dangling.
        const auto* ChildP = static_cast<const CQmfCfgNode*>(*Top.Next++);
        PutIndent(Level);
        Put("node ");
        PutElementName(ChildP->NameP(), ChildP->Ndx());
        Put("\n");
        PutIndent(Level);
        Put("{\n");
        Values(ChildP, Level + 1);
        Open.push_back({ChildP, ChildP->Children().begin()});
    }
}

void CQmfCfgExporter::Header(const CQmfCfgFile& File)
{
    const char* NameP = File.GetNameP();
    Put("License "), PutU32(File.GetLicense()), Put(";\n");
    Put("File "), Put(NameP ? NameP : ""), Put(";\n");
    Put("Version "), PutU32(File.GetVersion()), Put(";\n");
    Put("DataVersion "), PutU32(File.GetDataVersion()), Put(";\n");
    Put("MinReadGroup "), PutU32(File.GetMinReadGroup()), Put(";\n");
    Put("MinWriteGroup "), PutU32(File.GetMinWriteGroup()), Put(";\n");
}

void CQmfCfgExporter::Run(const CQmfCfgFile& File)
{
    Header(File);
    Nodes(File.Root());
    // Writes out the remainder that stayed below the threshold.
    Flush(true);
}

void CQmfCfgFile::ExportText(std::string* TextP)
{
    TextP->clear();
    CQmfCfgExporter(TextP, nullptr).Run(*this);
}

// The stream stays open and belongs to the caller. Work must outlive the exporter, which holds a
// reference to it.
void CQmfCfgFile::Export(std::FILE* f)
{
    std::string Work;
    CQmfCfgExporter(&Work, f).Run(*this);
}

void CQmfCfgFile::Export(const char* FileNameP, bool Overwrite)
{
    std::FILE* f = QmfCfgOpenForWrite(FileNameP, Overwrite, "Cannot Open File");
    // Export() can throw halfway, after the file was opened, so the stream is closed here before
    // the exception goes on.
    try {
        Export(f);
    } catch (...) {
        std::fclose(f);
        throw;
    }
    QmfCfgCloseWritten(f);
}
