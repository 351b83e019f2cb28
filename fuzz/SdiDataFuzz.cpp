// Status display data as a server sends it; the first byte picks the reader of the rest.
//  - An update list or a log message list: decoding keeps nothing or everything, what it keeps
//    lies inside the data, and the decoded list encodes (its encoder's layout) to data that
//    decodes to the same list, unless a value would then start beyond the format's offsets.
//  - A script of bounded reads over the data, each checked against the bytes themselves: a read
//    succeeds exactly when its bytes are inside, and a failed one changes neither its output
//    nor the position.
#include "Interface/CSdiLogMsgListSrc.h"
#include "Interface/CSdiUpdateListSrc.h"
#include "Interface/CSdiXdrStream.h"
#include "fuzz/FuzzOda.h"
#include "fuzz/SdiFuzzRead.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A list whose heads and values sum to at most this many bytes encodes whatever it holds.
constexpr uint64_t AlwaysEncodes = 0xFFFF;

// An update's value as bytes, of whatever kind it is.
std::string ValueOf(const CSdiUpdate& U)
{
    double Double;
    uint32_t Unsigned;
    int32_t Signed;
    bool Bool;
    auto Raw = [](const void* P, size_t Len) {
        return std::string(static_cast<const char*>(P), Len);
    };
    if (U.GetVal(&Double)) return Raw(&Double, sizeof Double);
    if (U.GetVal(&Unsigned)) return Raw(&Unsigned, sizeof Unsigned);
    if (U.GetVal(&Signed)) return Raw(&Signed, sizeof Signed);
    if (U.GetVal(&Bool)) return Raw(&Bool, sizeof Bool);
    return Raw(U.ValueP(), U.ValueSize());
}

// How the round trip reaches each kind of list: its items, its encoder, the bytes an item takes
// at most when encoded (head and value), and when two items are the same.
struct UpdateLists
{
    using List = CSdiUpdateList;
    using Src = CSdiUpdateListSrc;
    using Item = CSdiUpdate;
    static const Item* Next(List& L) { return L.NextUpdateP(); }
    static uint32_t Count(const List& L) { return L.FieldCount(); }
    static uint64_t Read(List& L, const CTriOda& Data) { return FuzzReadUpdates(L, Data); }
    static uint64_t Add(Src& S, const Item& U)
    {
        S.Add(U);
        return 16 + U.ValueSize();
    }
    static bool Same(const Item& A, const Item& B)
    {
        return A.PageNum() == B.PageNum() && A.FieldNum() == B.FieldNum() &&
               A.TypeCode() == B.TypeCode() && A.Length() == B.Length() && ValueOf(A) == ValueOf(B);
    }
};

struct LogMsgLists
{
    using List = CSdiLogMsgList;
    using Src = CSdiLogMsgListSrc;
    using Item = CSdiLogMsg;
    static const Item* Next(List& L) { return L.NextP(); }
    static uint32_t Count(const List& L) { return L.Count(); }
    static uint64_t Read(List& L, const CTriOda& Data) { return FuzzReadMessages(L, Data); }
    static uint64_t Add(Src& S, const Item& M)
    {
        S.Add(M.FileNum(), *M.CellP(), M.MsgP());
        return 8 + sizeof(SdiLogCell) + std::strlen(M.MsgP()) + 1;
    }
    // The records but for where the texts lie, and the texts.
    static bool Same(const Item& A, const Item& B)
    {
        SdiLogCell CellA = *A.CellP(), CellB = *B.CellP();
        CellA.TextOffset = CellB.TextOffset = 0;
        return A.FileNum() == B.FileNum() && std::memcmp(&CellA, &CellB, sizeof CellA) == 0 &&
               std::strcmp(A.MsgP(), B.MsgP()) == 0;
    }
};

template <typename T> void RoundTrip(const uint8_t* DataP, size_t Len)
{
    TQmfRef<CTriOda> OdaP = FuzzOda(DataP, Len);
    TQmfRef<typename T::List> ListP(new typename T::List(OdaP));
    if (!ListP->Decode()) {
        FuzzRequire(T::Count(*ListP) == 0 && !T::Next(*ListP), "failed list keeps none");
        return;
    }
    volatile uint64_t Sum = T::Read(*ListP, *OdaP);
    (void)Sum;
    typename T::Src Src;
    uint64_t Size = 4;
    ListP->Rewind();
    while (const typename T::Item* ItemP = T::Next(*ListP))
        Size += T::Add(Src, *ItemP);
    TQmfRef<CTriOda> AgainP;
    if (!Src.Encode(nullptr, &AgainP)) {
        FuzzRequire(Size > AlwaysEncodes, "list encodes");
        return;
    }
    TQmfRef<typename T::List> CopyP(new typename T::List(AgainP));
    FuzzRequire(CopyP->Decode() && T::Count(*CopyP) == T::Count(*ListP), "encoded list decodes");
    ListP->Rewind();
    while (const typename T::Item* ItemP = T::Next(*ListP))
        FuzzRequire(T::Same(*ItemP, *T::Next(*CopyP)), "round trip");
}

uint32_t BigEndian(const uint8_t* P, size_t Bytes)
{
    uint32_t Value = 0;
    for (size_t i = 0; i < Bytes; ++i)
        Value = Value << 8 | P[i];
    return Value;
}

// One read of the script: Op picks it, Arg is its offset or count, Len a byte array's length.
void Read(CSdiXdrStream& S, const uint8_t* BaseP, uint8_t Op, uint32_t Arg, uint16_t Len)
{
    const uint32_t Size = S.Length(), Pos = S.Position();
    auto Inside = [Size](uint64_t At, uint64_t Count) { return At + Count <= Size; };
    bool Ok = false, Expected = false;
    uint32_t Moved = 0;
    switch (Op % 9) {
    case 0: {
        uint16_t V = 0xA5A5;
        Ok = S.Get(&V);
        Expected = Inside(Pos, 2);
        FuzzRequire(V == (Ok ? BigEndian(BaseP + Pos, 2) : 0xA5A5), "u16 read");
        Moved = Ok ? 2 : 0;
        break;
    }
    case 1: {
        uint32_t V = 0xA5A5A5A5;
        Ok = S.Get(&V);
        Expected = Inside(Pos, 4);
        FuzzRequire(V == (Ok ? BigEndian(BaseP + Pos, 4) : 0xA5A5A5A5), "u32 read");
        Moved = Ok ? 4 : 0;
        break;
    }
    case 2:
    case 3: {
        uint32_t U = 0xA5A5A5A5;
        int32_t I = int32_t(0xA5A5A5A5);
        Ok = Op % 9 == 2 ? S.Get(Arg, &U) : S.Get(Arg, &I);
        Expected = Inside(Arg, 4);
        const uint32_t Got = Op % 9 == 2 ? U : uint32_t(I);
        FuzzRequire(Got == (Ok ? BigEndian(BaseP + Arg, 4) : 0xA5A5A5A5), "u32 read at");
        break;
    }
    case 4: {
        double V = 0.25;
        Ok = S.Get(Arg, &V);
        Expected = Inside(Arg, 8);
        FuzzRequire(Ok ? std::memcmp(&V, BaseP + Arg, 8) == 0 : V == 0.25, "double read at");
        break;
    }
    case 5: {
        const char* TextP = nullptr;
        Ok = S.GetZString(Arg, &TextP);
        Expected = Arg < Size && std::memchr(BaseP + Arg, 0, Size - Arg);
        FuzzRequire(Ok ? TextP == reinterpret_cast<const char*>(BaseP + Arg) : !TextP, "string at");
        break;
    }
    case 6: {
        const uint8_t* ArrayP = nullptr;
        Ok = S.GetU8Array(Arg, Len, &ArrayP);
        Expected = Inside(Arg, Len);
        FuzzRequire(Ok ? ArrayP == BaseP + Arg : !ArrayP, "array at");
        break;
    }
    case 7:
        Ok = S.Advance(Arg);
        Expected = Inside(Pos, Arg);
        Moved = Ok ? Arg : 0;
        break;
    default:
        Ok = S.CheckRoom(Arg);
        Expected = Inside(Pos, Arg);
        break;
    }
    FuzzRequire(Ok == Expected, "read succeeds exactly when inside");
    FuzzRequire(S.Position() == Pos + Moved, "position");
}

// The script: a count byte, then per read an op byte, a u32 argument and a u16 length (most
// significant byte first); the rest is the data, in a block of exactly its size.
void Stream(const uint8_t* DataP, size_t Len)
{
    if (Len == 0) return;
    const size_t Reads = std::min<size_t>(DataP[0], (Len - 1) / 7);
    const uint8_t* ScriptP = DataP + 1;
    std::vector<uint8_t> Data(ScriptP + Reads * 7, DataP + Len);
    CSdiXdrStream S(Data.data(), uint32_t(Data.size()));
    for (size_t i = 0; i < Reads; ++i, ScriptP += 7)
        Read(S, Data.data(), ScriptP[0], BigEndian(ScriptP + 1, 4),
             uint16_t(BigEndian(ScriptP + 5, 2)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* DataP, size_t Len)
{
    if (Len == 0) return 0;
    switch (DataP[0] % 3) {
    case 0:
        RoundTrip<UpdateLists>(DataP + 1, Len - 1);
        break;
    case 1:
        RoundTrip<LogMsgLists>(DataP + 1, Len - 1);
        break;
    default:
        Stream(DataP + 1, Len - 1);
        break;
    }
    return 0;
}
