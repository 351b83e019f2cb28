// Provisioning records as JSON, text lines and configuration values, walked by their
// descriptions.
#include "qmcli/dpi/DpiRecordForms.h"

#include "Qmf/CQmfCfgValue.h"
#include "qmcli/dpi/DpiFieldNames.h"

#include "Interface/DpiRecords.h"
#include "qmcli/CliError.h"
#include "qmcli/Output.h"
#include "qmcli/ValueForms.h"

#include <cctype>
#include <cstring>
#include <limits>

namespace {

// Converts records between their packed bytes and four other forms: JSON, printed lines,
// configuration nodes and command-line text. Instead of code for each record type, the functions
// loop over a record's field descriptions and branch on the field's kind, calling themselves for
// nested records. Numbers pass through LoadElem and StoreElem as 64-bit values, and MinOf and
// MaxOf give the limits that input is checked against before it is stored. DpiPrintRecord works on
// the JSON that DpiRecordJson makes, and DpiRecordFromCfg reads back what DpiRecordToCfg writes.
// The tables here are constant, so calls share no changing state.
struct SecretField
{
    const char* RecordP;
    const char* FieldP;
};

// Matched by exact record and field name. A secret field without a row here is shown in clear by
// DpiRecordJson and written by DpiRecordToCfg even without WithSecrets, so a new or renamed secret
// needs its row changed too.
constexpr SecretField SecretFields[] = {
    {"DpiAccount", "Password"},
    {"DpiDevice", "OtaPrgPw"},
    {"DpiDevice", "OtaRelPw"},
    {"DpiEncKey", "KeyValue"},
    {"DpiDevEncryption", "PersonalKeyValue"},
    {"DpiDevEncryption", "GroupKeys"},
};

// The mask has a fixed length, so it does not show how long the secret is.
constexpr char Masked[] = "********";

bool IsNumber(const DpiFieldInfo& F)
{
    return F.Kind == DpiFieldKind::Net || F.Kind == DpiFieldKind::Le ||
           F.Kind == DpiFieldKind::Byte;
}

// The shift is done in 64 bits, so a signed four-byte element gives -2147483648 without overflow;
// a signed single byte gives -128.
int64_t MinOf(const DpiFieldInfo& F)
{
    return F.Signed ? -(int64_t{1} << (8 * F.ElemSize() - 1)) : 0;
}

// 64 bits also hold the unsigned four-byte limit, 4294967295. A single byte gives 127 when signed
// and 255 when not.
int64_t MaxOf(const DpiFieldInfo& F)
{
    return F.Signed ? (int64_t{1} << (8 * F.ElemSize() - 1)) - 1
                    : (int64_t{1} << (8 * F.ElemSize())) - 1;
}

// Elements are at most four bytes, the size of Raw. The copy by memcpy works at an unaligned
// address, and on a little-endian host it puts a shorter element into the low bytes of Raw, the
// rest staying zero.
int64_t LoadElem(const DpiFieldInfo& F, const uint8_t* P)
{
    uint32_t Raw = 0;
    std::memcpy(&Raw, P, F.ElemSize());
    if (!F.Signed || F.ElemSize() == 4) return F.Signed ? int64_t(int32_t(Raw)) : int64_t(Raw);
    const int Shift = 32 - 8 * int(F.ElemSize());
    // Moves the element's sign bit to bit 31 and shifts back arithmetically to spread it. The byte
    // 0xFE has Shift 24, becomes 0xFE000000 and comes back as -2.
    return int64_t(int32_t(Raw << Shift) >> Shift);
}

// Keeps just the low bytes of Value, so callers check the range first. -2 in a one-byte element is
// stored as 0xFE.
void StoreElem(const DpiFieldInfo& F, uint8_t* P, int64_t Value)
{
    const uint32_t Raw = uint32_t(Value);
    std::memcpy(P, &Raw, F.ElemSize());
}

std::string HexOf(const uint8_t* P, size_t Len)
{
    static const char Digits[] = "0123456789abcdef";
    std::string Out;
    for (size_t i = 0; i < Len; ++i) {
        Out += Digits[P[i] >> 4];
        Out += Digits[P[i] & 0xF];
    }
    return Out;
}

// White space is skipped anywhere, even between the two digits of a byte, so "1 2" is the byte
// 0x12. Empty text gives an empty list, which is a valid result and not a failure.
std::optional<std::vector<uint8_t>> BytesOfHex(const std::string& Text)
{
    std::vector<uint8_t> Out;
    // The first digit of a pair waiting for its second, or -1 between pairs.
    int High = -1;
    for (const char C : Text) {
        if (C == ' ' || C == '\n' || C == '\r' || C == '\t') continue;
        int V;
        if (C >= '0' && C <= '9')
            V = C - '0';
        else if (C >= 'a' && C <= 'f')
            V = C - 'a' + 10;
        else if (C >= 'A' && C <= 'F')
            V = C - 'A' + 10;
        else
            return std::nullopt;
        if (High < 0) {
            High = V;
        } else {
            Out.push_back(uint8_t(High << 4 | V));
            High = -1;
        }
    }
    // A digit is left over, so the count was odd and the text is refused.
    if (High >= 0) return std::nullopt;
    return Out;
}

// A text that fills its whole field has no terminating null; strnlen stops at Width, so the bytes
// of the next field are not read.
std::string TextOf(const uint8_t* P, size_t Width)
{
    const auto* TextP = reinterpret_cast<const char*>(P);
    return std::string(TextP, strnlen(TextP, Width));
}

bool AllZero(const uint8_t* P, size_t Len)
{
    for (size_t i = 0; i < Len; ++i)
        if (P[i]) return false;
    return true;
}

// Takes off a leading minus and leaves the digits to QmcliParseNumber, so negative numbers follow
// the same number syntax.
std::optional<int64_t> ParseInteger(const std::string& Text)
{
    if (!Text.empty() && Text[0] == '-') {
        const std::optional<uint64_t> V = QmcliParseNumber(Text.substr(1));
        // Checked before the cast, so that the negation cannot overflow. The lowest number
        // accepted is -9223372036854775807, far below what a field can hold.
        if (!V || *V > uint64_t(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return -int64_t(*V);
    }
    const std::optional<uint64_t> V = QmcliParseNumber(Text);
    if (!V || *V > uint64_t(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return int64_t(*V);
}

// Being noreturn, it lets callers go on without an else: after a call guarded by a null test the
// pointer is known to be set.
[[noreturn]] void CfgFault(const DpiRecordInfo& Record, const std::string& Name,
                           const std::string& What)
{
    throw CCliError(std::string(Record.NameP) + " " + Name + ": " + What, {{"field", Name}});
}

// Decides what DpiPrintRecord leaves out. Empty strings, arrays and objects count as zero, and
// containers do when all their elements do; true, false and null do not.
bool IsZeroJson(const nlohmann::json& V)
{
    if (V.is_number()) return V == 0;
    if (V.is_string()) return V.get<std::string>().empty();
    if (V.is_array() || V.is_object()) {
        for (const auto& E : V)
            if (!IsZeroJson(E)) return false;
        return true;
    }
    return false;
}

} // namespace

// Both names have to match, so a field of the same name in another record is not taken for a
// secret.
bool DpiSecretField(const DpiRecordInfo& Record, const DpiFieldInfo& Field)
{
    for (const SecretField& S : SecretFields)
        if (std::strcmp(S.RecordP, Record.NameP) == 0 && std::strcmp(S.FieldP, Field.NameP) == 0)
            return true;
    return false;
}

// The record's name is not part of the result, so fields of the same name in two records share a
// variable. OtaPrgPw gives QUILLMOR_DPI_OTAPRGPW.
std::string DpiSecretEnvName(const DpiFieldInfo& Field)
{
    std::string Name = "QUILLMOR_DPI_";
    for (const char* P = Field.NameP; *P; ++P)
        Name += char(std::toupper(static_cast<unsigned char>(*P)));
    return Name;
}

nlohmann::json DpiRecordJson(const DpiRecordInfo& Record, const uint8_t* RecP, bool ShowSecrets)
{
    nlohmann::json Out = nlohmann::json::object();
    for (const DpiFieldInfo& F : Record) {
        const uint8_t* P = RecP + F.Offset;
        const bool Hide = !ShowSecrets && DpiSecretField(Record, F);
        // Creates the member, as null, before the kind is looked at; each case then fills it or
        // removes it.
        nlohmann::json& V = Out[F.NameP];
        switch (F.Kind) {
        case DpiFieldKind::Reserved:
            // V refers to the erased member from here on and must not be used again for this
            // field.
            Out.erase(F.NameP);
            break;
        case DpiFieldKind::Text:
            V = TextOf(P, F.Width);
            // Tested before masking, so an unset password shows as an empty string and can be told
            // from a set one.
            if (Hide && !V.get<std::string>().empty()) V = Masked;
            break;
        case DpiFieldKind::Bytes:
            // Binary fields have no terminator, so "unset" means that all bytes are zero. Shown in
            // clear, the field gives its full width, two digits a byte.
            V = Hide ? (AllZero(P, F.Width) ? "" : Masked) : HexOf(P, F.Width);
            break;
        case DpiFieldKind::Nested:
            V = nlohmann::json::array();
            // The nested call looks secrets up under the nested record's own name, so ShowSecrets
            // has to be passed down.
            for (uint32_t i = 0; i < F.Count; ++i)
                V.push_back(DpiRecordJson(*F.NestedP, P + i * F.ElemSize(), ShowSecrets));
            break;
        default:
            // A single number is stored bare and not as an array of one; DpiPrintRecord tells the
            // two apart by is_array.
            if (F.Count == 1) {
                V = LoadElem(F, P);
            } else {
                V = nlohmann::json::array();
                for (uint32_t i = 0; i < F.Count; ++i)
                    V.push_back(LoadElem(F, P + i * F.ElemSize()));
            }
        }
    }
    return Out;
}

void DpiPrintRecord(std::ostream& Out, const DpiRecordInfo& Record, const nlohmann::json& Row,
                    const std::string& Prefix)
{
    // Walks the description and not Row, because a JSON object of this type keeps its members
    // sorted by name.
    for (const DpiFieldInfo& F : Record) {
        // The test for presence comes first, since reading a missing member of a constant JSON
        // object is undefined.
        if (!Row.contains(F.NameP) || IsZeroJson(Row[F.NameP])) continue;
        const nlohmann::json& V = Row[F.NameP];
        if (F.Kind == DpiFieldKind::Nested) {
            // Skipped elements still count, so the printed index is the element's position in the
            // record. The prefix grows with each level of nesting.
            for (size_t i = 0; i < V.size(); ++i)
                if (!IsZeroJson(V[i]))
                    DpiPrintRecord(Out, *F.NestedP, V[i],
                                   Prefix + F.NameP + "[" + std::to_string(i) + "].");
            continue;
        }
        Out << Prefix << F.NameP << ":";
        if (V.is_array()) {
            // Cuts trailing zeros but keeps inner ones, whose place tells which element a number
            // is: 3 0 5 0 0 prints as 3 0 5.
            size_t Last = V.size();
            while (Last && V[Last - 1] == 0)
                --Last;
            for (size_t i = 0; i < Last; ++i)
                Out << ' ' << V[i];
        } else if (V.is_string()) {
            Out << ' ' << COutput::Printable(V.get<std::string>());
        } else {
            Out << ' ' << V;
            const CDpiFieldNames* NamesP = DpiFieldNames(Record, F);
            const std::string Names = NamesP ? DpiNamesText(*NamesP, V.get<uint32_t>()) : "";
            if (!Names.empty()) Out << " (" << Names << ')';
        }
        Out << '\n';
    }
}

const DpiRecordInfo* DpiRecordNamed(const std::string& Name)
{
// DPI_RECORDS applies this to each record it lists, giving a table of pointers to their
// descriptions. Size is part of the macro's form and is not used.
#define QM_DPI_RECORD_INFO(Record, Size) &Record::Layout,
    static const DpiRecordInfo* const Records[] = {DPI_RECORDS(QM_DPI_RECORD_INFO)};
#undef QM_DPI_RECORD_INFO
    for (const DpiRecordInfo* InfoP : Records)
        if (Name == InfoP->NameP) return InfoP;
    return nullptr;
}

// Fields that Node does not mention keep the bytes they had, so the caller decides what the record
// starts from. An error is thrown at the first bad value, and those stored before it stay in the
// record.
void DpiRecordFromCfg(CQmfCfgNode& Node, const DpiRecordInfo& Record, uint8_t* RecP)
{
    for (CQmfCfgValue* V = Node.FirstValue(); V; V = Node.NextValue()) {
        const std::string Name = V->NameP();
        const DpiFieldInfo* FP = Record.Field(Name.c_str());
        if (!FP || FP->Kind == DpiFieldKind::Reserved) CfgFault(Record, Name, "no such field");
        const DpiFieldInfo& F = *FP;
        uint8_t* P = RecP + F.Offset;
        if (F.Kind == DpiFieldKind::Nested) CfgFault(Record, Name, "a nested record: give a node");
        if (IsNumber(F)) {
            if (V->Ndx() >= F.Count) CfgFault(Record, Name, "index beyond the field");
            uint32_t U = 0;
            int32_t I = 0;
            int64_t Value;
            // A result of 0 means that the value was read. The unsigned reading comes first
            // because numbers above 2147483647 do not fit the signed one, which is there for
            // negative values.
            if (V->Get(&U) == 0)
                Value = U;
            else if (V->Get(&I) == 0)
                Value = I;
            else
                CfgFault(Record, Name, "not a number");
            // Checked in 64 bits before storing, since StoreElem would cut the number silently:
            // 200 for a signed byte is refused as not from -128 to 127.
            if (Value < MinOf(F) || Value > MaxOf(F))
                CfgFault(Record, Name,
                         "not from " + std::to_string(MinOf(F)) + " to " +
                             std::to_string(MaxOf(F)));
            // Writes a single element; the array's other elements stay as they were.
            StoreElem(F, P + V->Ndx() * F.ElemSize(), Value);
            continue;
        }
        if (V->Ndx() != 0) CfgFault(Record, Name, "not an array");
        if (F.Kind == DpiFieldKind::Text) {
            const char* TextP = nullptr;
            if (V->Get(&TextP) != 0 || !TextP) CfgFault(Record, Name, "not a string");
            const size_t Len = std::strlen(TextP);
            // One byte is kept for the terminating null, so a field of 16 bytes takes at most 15
            // characters.
            if (Len >= F.Width)
                CfgFault(Record, Name,
                         "longer than " + std::to_string(F.Width - 1) + " characters");
            // Clears the whole field first, so that a shorter text leaves nothing of a longer one
            // behind it.
            std::memset(P, 0, F.Width);
            std::memcpy(P, TextP, Len);
        } else {
            const uint8_t* DataP = nullptr;
            if (V->Get(&DataP) != 0) CfgFault(Record, Name, "not binary");
            if (V->DataLen() > F.Width)
                CfgFault(Record, Name, "more than " + std::to_string(F.Width) + " bytes");
            std::memset(P, 0, F.Width);
            // Empty data clears the field. The copy is skipped then, because memcpy must not be
            // given a null pointer even for zero bytes.
            if (V->DataLen()) std::memcpy(P, DataP, V->DataLen());
        }
    }
    for (CQmfCfgNode* C = Node.FirstChild(); C; C = Node.NextChild()) {
        const std::string Name = C->NameP();
        const DpiFieldInfo* FP = Record.Field(Name.c_str());
        if (!FP || FP->Kind != DpiFieldKind::Nested)
            CfgFault(Record, Name, "no such nested record");
        if (C->Ndx() >= FP->Count) CfgFault(Record, Name, "index beyond the field");
        // Each child fills the element its index names, under the same rules as the outer record.
        DpiRecordFromCfg(*C, *FP->NestedP, RecP + FP->Offset + C->Ndx() * FP->ElemSize());
    }
}

void DpiRecordToCfg(CQmfCfgNode& Node, const DpiRecordInfo& Record, const uint8_t* RecP,
                    bool WithSecrets)
{
    for (const DpiFieldInfo& F : Record) {
        const uint8_t* P = RecP + F.Offset;
        // Secrets are left out and not masked, so the mask can never be read back as a password.
        // Reading such a node leaves the secret fields of the target unchanged.
        if (F.Kind == DpiFieldKind::Reserved || (!WithSecrets && DpiSecretField(Record, F)))
            continue;
        if (F.Kind == DpiFieldKind::Text) {
            *Node.AddValue(F.NameP) = TextOf(P, F.Width).c_str();
        } else if (F.Kind == DpiFieldKind::Bytes) {
            Node.AddValue(F.NameP)->Set(P, F.Width);
        } else if (F.Kind == DpiFieldKind::Nested) {
            for (uint32_t i = 0; i < F.Count; ++i)
                if (!AllZero(P + i * F.ElemSize(), F.ElemSize()))
                    DpiRecordToCfg(*Node.AddChild(F.NameP, i), *F.NestedP, P + i * F.ElemSize(),
                                   WithSecrets);
        } else {
            for (uint32_t i = 0; i < F.Count; ++i) {
                const int64_t V = LoadElem(F, P + i * F.ElemSize());
                // Zero elements are left out of arrays, while a single number is written even when
                // it is zero. To get an equal record back, DpiRecordFromCfg therefore has to start
                // from a cleared one.
                if (F.Count > 1 && V == 0) continue;
                CQmfCfgValue& Value = *Node.AddValue(F.NameP, i);
                // Signedness picks the type assigned, so that unsigned values above 2147483647 do
                // not turn negative.
                if (F.Signed)
                    Value = int32_t(V);
                else
                    Value = uint32_t(V);
            }
        }
    }
}

std::optional<std::vector<uint8_t>> DpiParseField(const DpiRecordInfo& Record,
                                                  const DpiFieldInfo& F, const std::string& Text)
{
    // Starts as all zeros, so short texts, short byte strings and short lists leave the rest of
    // the field cleared.
    std::vector<uint8_t> Image(F.Width);
    if (F.Kind == DpiFieldKind::Text) {
        // A null inside the text would end it early when TextOf reads it back, so such text is
        // refused.
        if (Text.size() >= F.Width || Text.find('\0') != std::string::npos) return std::nullopt;
        std::memcpy(Image.data(), Text.data(), Text.size());
        return Image;
    }
    if (F.Kind == DpiFieldKind::Bytes) {
        const std::optional<std::vector<uint8_t>> Bytes = BytesOfHex(Text);
        if (!Bytes || Bytes->size() > F.Width) return std::nullopt;
        std::copy(Bytes->begin(), Bytes->end(), Image.begin());
        return Image;
    }
    if (!IsNumber(F)) return std::nullopt;
    // Names are tried for single numbers that do not parse as an integer; plain numbers take the
    // list path below, with its range check.
    const CDpiFieldNames* NamesP = F.Count == 1 ? DpiFieldNames(Record, F) : nullptr;
    if (NamesP && !ParseInteger(Text)) {
        const std::optional<uint32_t> V = DpiNamesValue(*NamesP, Text);
        // Without this check StoreElem would drop the high bytes: 300 in an unsigned byte would
        // become 44.
        if (!V || int64_t{*V} > MaxOf(F)) return std::nullopt;
        StoreElem(F, Image.data(), *V);
        return Image;
    }
    uint32_t i = 0;
    size_t From = 0;
    while (true) {
        const size_t Comma = Text.find(',', From);
        // For the last number Comma is npos, and substr cuts the huge length to the end of the
        // text. "1,2" gives "1" and then "2", stored as elements 0 and 1.
        const std::optional<int64_t> V = ParseInteger(Text.substr(From, Comma - From));
        // The count is tested before storing, so one number too many refuses the whole text
        // instead of writing past Image.
        if (!V || i >= F.Count || *V < MinOf(F) || *V > MaxOf(F)) return std::nullopt;
        StoreElem(F, Image.data() + i++ * F.ElemSize(), *V);
        if (Comma == std::string::npos) break;
        From = Comma + 1;
    }
    return Image;
}

// States the limits that DpiParseField applies, such as Width - 1 for texts, so the two have to
// change together.
std::string DpiFieldExpects(const DpiRecordInfo& Record, const DpiFieldInfo& F)
{
    if (F.Kind == DpiFieldKind::Text)
        return "a text of at most " + std::to_string(F.Width - 1) + " characters";
    if (F.Kind == DpiFieldKind::Bytes)
        return "at most " + std::to_string(F.Width) + " bytes in hexadecimal";
    const std::string Range =
        "from " + std::to_string(MinOf(F)) + " to " + std::to_string(MaxOf(F));
    const CDpiFieldNames* NamesP = DpiFieldNames(Record, F);
    if (F.Count == 1 && NamesP) return "a number " + Range + " or " + DpiNamesExpected(*NamesP);
    if (F.Count == 1) return "a number " + Range;
    return "up to " + std::to_string(F.Count) + " numbers " + Range + ", separated by commas";
}
