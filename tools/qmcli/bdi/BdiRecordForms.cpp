// Billing records as JSON, CSV and a text table.
#include "qmcli/bdi/BdiRecordForms.h"

#include "qmcli/ValueForms.h"

#include <cstdio>

using namespace Tavrin::QuillmorDotNet;

namespace {

// Turns a billing record into JSON once and derives the CSV and table rows from that JSON alone.
// BdiRecordJson sets the member names, kColumns and kTable choose members by those names, and Cell
// flattens each chosen value to text. CSV cells then go through Quoted, while table cells are
// padded by Row. A member renamed in one place must be renamed in the others, because looking up a
// missing key in a constant JSON object is undefined.
nlohmann::json Text(const std::optional<std::string>& T)
{
    return T ? nlohmann::json(*T) : nlohmann::json(nullptr);
}

// Keeps the raw mask beside the names, so bits that no entry names are not lost.
nlohmann::json FlagsJson(BdiFlags Flags)
{
    nlohmann::json Names = nlohmann::json::array();
    // None is left out because a zero value passes the bit test for any flags. The comparison with
    // the whole entry makes one of several bits count only when all of its bits are set.
    for (const auto& Entry : BdiFlagsNames)
        if (Entry.Value != BdiFlags::None && (Flags & Entry.Value) == Entry.Value)
            Names.push_back(Entry.NameP);
    return {{"mask", uint32_t(Flags)}, {"names", Names}};
}

// A member as one cell: a time as its UTC text, an enumeration by name, flags and MCR entries
// joined by '|', null as nothing.
std::string Cell(const nlohmann::json& V)
{
    if (V.is_null()) return "";
    if (V.is_string()) return V.get<std::string>();
    // The shape of an object tells its kind: "utc" marks a time, "value" an enumeration and
    // "names" a set of flags. A time whose "utc" is null gives an empty cell.
    if (V.is_object() && V.contains("utc"))
        return V["utc"].is_null() ? "" : V["utc"].get<std::string>();
    if (V.is_object() && V.contains("value")) return QmcliEnumText(V);
    // Flags are reduced to their names array, so flags and MCR entries share the joining below;
    // names A and B become "A|B".
    const nlohmann::json& Items = V.is_object() && V.contains("names") ? V["names"] : V;
    if (Items.is_array()) {
        std::string Out;
        for (const nlohmann::json& Item : Items)
            Out += (Out.empty() ? "" : "|") + Cell(Item);
        return Out;
    }
    // What remains, such as a plain number, is written as its JSON text: 17 gives "17".
    return V.dump();
}

// Adds quotes only where a comma, quote or line break would disturb the CSV: a"b,c becomes
// "a""b,c", while abc stays as it is.
std::string Quoted(const std::string& Cell)
{
    if (Cell.find_first_of(",\"\r\n") == std::string::npos) return Cell;
    std::string Out = "\"";
    for (const char C : Cell)
        Out += C == '"' ? std::string("\"\"") : std::string(1, C);
    return Out + "\"";
}

// The members of a record in the order of the CSV columns.
constexpr const char* kColumns[] = {"seq",     "time",  "activity",   "module", "msn",
                                    "esn",     "paddr", "gaddr",      "region", "servicePlan",
                                    "msgBits", "flags", "recordCode", "dst",    "src",
                                    "msg",     "sub",   "eventId",    "mcr"};

// The text table's columns and their widths.
struct TableColumn
{
    // The key of the value in the record's JSON, as BdiRecordJson writes it.
    const char* MemberP;
    const char* HeadP;
    // The least width in characters; a longer cell is not cut but pushes the rest of its line to
    // the right. 0 means no padding.
    int Width;
};
// The time column is 20 wide because a text such as "2024-05-01T12:00:00Z" has 20 characters. The
// last column needs no padding.
constexpr TableColumn kTable[] = {
    {"seq", "SEQ", 6},         {"time", "TIME (UTC)", 20}, {"activity", "ACTIVITY", 27},
    {"paddr", "PADDR", 10},    {"gaddr", "GADDR", 10},     {"msn", "MSN", 4},
    {"recordCode", "CODE", 6}, {"msg", "MESSAGE", 12},     {"eventId", "EVENT", 0},
};

// Lays out the header and the records alike, which keeps them aligned. The array's size is part of
// the parameter type, so a caller must supply exactly one cell per column.
std::string Row(const std::string (&Cells)[std::size(kTable)])
{
    std::string Line;
    for (size_t i = 0; i < std::size(kTable); ++i) {
        std::string Cell = Cells[i];
        if (kTable[i].Width && Cell.size() < size_t(kTable[i].Width))
            Cell.resize(kTable[i].Width, ' ');
        Line += (i ? " " : "") + Cell;
    }
    // Empty cells at the end would otherwise leave their padding and separators behind.
    while (!Line.empty() && Line.back() == ' ')
        Line.pop_back();
    return Line;
}

} // namespace

nlohmann::json BdiRecordJson(const BdiRec& R)
{
    // Starts as an explicit array, so a record without MCR entries gives [] and not null.
    nlohmann::json Mcr = nlohmann::json::array();
    for (int32_t i = 0; i < R.McrCnt(); ++i)
        Mcr.push_back(Text(R.McrStr(i)));
    return {{"seq", R.SequenceNum()},
            {"time", QmcliTimeJson(R.Timestamp())},
            {"activity", QmcliEnumJson(BdiActivityTypeNames, R.Activity())},
            {"module", QmcliModuleJson(ModuleType(uint32_t(R.Module())))},
            {"msn", R.Msn()},
            {"esn", R.Esn()},
            {"paddr", R.PAddr()},
            {"gaddr", R.GAddr()},
            {"region", R.RegionID()},
            {"servicePlan", R.ServicePlanID()},
            {"msgBits", R.MsgBitCnt()},
            {"flags", FlagsJson(R.Flags())},
            {"recordCode", R.Code()},
            {"dst", Text(R.DstStr())},
            {"src", Text(R.SrcStr())},
            {"msg", Text(R.MsgStr())},
            {"sub", Text(R.SubStr())},
            {"eventId", Text(R.EventStr())},
            {"mcr", Mcr}};
}

std::string BdiCsvHeader()
{
    std::string Line;
    for (const char* NameP : kColumns)
        Line += (Line.empty() ? "" : ",") + std::string(NameP);
    return Line;
}

std::string BdiCsvRow(const nlohmann::json& Record)
{
    std::string Line;
    // The comma depends on the index, not on whether Line is empty: the first cell may be empty,
    // and the row must still have 18 commas for its 19 columns.
    for (size_t i = 0; i < std::size(kColumns); ++i)
        Line += (i ? "," : "") + Quoted(Cell(Record[kColumns[i]]));
    return Line;
}

std::string BdiTableHeader()
{
    std::string Cells[std::size(kTable)];
    for (size_t i = 0; i < std::size(kTable); ++i)
        Cells[i] = kTable[i].HeadP;
    return Row(Cells);
}

std::string BdiTableRow(const nlohmann::json& Record)
{
    std::string Cells[std::size(kTable)];
    for (size_t i = 0; i < std::size(kTable); ++i)
        Cells[i] = Cell(Record[kTable[i].MemberP]);
    return Row(Cells);
}
