// The bounded reader of status display data: each read inside the data, at its very end, and
// one byte beyond, where it fails without moving or writing.
#include "Interface/CSdiXdrStream.h"
#include "support/WireBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using QmTest::Bytes;
using QmTest::CWire;

// 12 bytes: 0x01020304, then a double of 2.25 in this machine's layout.
Bytes Data()
{
    // The double fills offsets 4 to 11 as raw bytes, while integers are read high byte first. The
    // cases that read an integer out of it hold on a little endian machine, where 2.25 ends in the
    // bytes 00 00 02 40, read as 576.
    const double Value = 2.25;
    return CWire().U32(0x01020304).Raw(&Value, sizeof Value);
}

// Read makes its calls on the stream and folds success, value and position into one string, so a
// single comparison checks them together.
struct ReadCase
{
    const char* Name;
    std::function<std::string(CSdiXdrStream&)> Read;
    std::string Outcome;
};

// "fails", or the value read with the position after the read.
template <typename T> std::string Read(bool Ok, const T& Value, const CSdiXdrStream& S)
{
    // std::to_string writes a double with six decimals, hence "2.250000", and a bool as 1 or 0. A
    // failure leaves out value and position; a case that needs them adds them itself.
    return Ok ? std::to_string(Value) + " at " + std::to_string(S.Position()) : "fails";
}

// A bound tested as a 32 bit sum would let the far cases through: 0xFFFFFFFE + 4 wraps to 2, and 4
// + 0xFFFFFFFC to 0. No bytes at offset 12 is allowed, as nothing is read. Reads in sequence start
// at the position and move it: after Advance(2) the u32 takes 03 04 00 00, which is 50593792, and
// ends at 6. The string from offset 1 runs over 02 03 04 to the first zero of the double, so its
// length is 3.
TEST(CSdiXdrStream, ReadsInsideTheDataOnly)
{
    // Builds the read for one offset. Get with an offset leaves the position alone, hence "at 0".
    // V starts at 7, a value none of the tested offsets holds, so "kept" shows that a failed read
    // wrote nothing.
    const auto U32At = [](uint32_t Offset) {
        return [Offset](CSdiXdrStream& S) {
            uint32_t V = 7;
            const bool Ok = S.Get(Offset, &V);
            return Read(Ok, V, S) + (V == 7 ? " kept" : "");
        };
    };
    // clang-format off
    const ReadCase Cases[] = {
        {"u32 at 0", U32At(0), "16909060 at 0"},
        {"u32 at the end", U32At(8), "576 at 0"},
        {"u32 one beyond", U32At(9), "fails kept"},
        {"u32 far beyond", U32At(0xFFFFFFFE), "fails kept"},
        {"i32", [](CSdiXdrStream& S) { int32_t V = 7; const bool Ok = S.Get(0u, &V); return Read(Ok, V, S); }, "16909060 at 0"},
        {"double at the end", [](CSdiXdrStream& S) { double V = 0; const bool Ok = S.Get(4u, &V); return Read(Ok, V, S); }, "2.250000 at 0"},
        {"double one beyond", [](CSdiXdrStream& S) { double V = 0; const bool Ok = S.Get(5u, &V); return Read(Ok, V, S); }, "fails"},
        {"u16 in sequence", [](CSdiXdrStream& S) { uint16_t V = 0; const bool Ok = S.Get(&V); return Read(Ok, V, S); }, "258 at 2"},
        {"u32 in sequence", [](CSdiXdrStream& S) { uint32_t V = 0; S.Advance(2); const bool Ok = S.Get(&V); return Read(Ok, V, S); }, "50593792 at 6"},
        {"u32 in sequence at the end", [](CSdiXdrStream& S) { uint32_t V = 0; S.Advance(8); const bool Ok = S.Get(&V); return Read(Ok, V, S); }, "576 at 12"},
        {"u32 in sequence one beyond", [](CSdiXdrStream& S) { uint32_t V = 0; S.Advance(9); const bool Ok = S.Get(&V); return Read(Ok, V, S) + " at " + std::to_string(S.Position()); }, "fails at 9"},
        {"u16 in sequence one beyond", [](CSdiXdrStream& S) { uint16_t V = 0; S.Advance(11); const bool Ok = S.Get(&V); return Read(Ok, V, S); }, "fails"},
        {"advance to the end, not beyond", [](CSdiXdrStream& S) { const bool A = S.Advance(12), B = S.Advance(1); return Read(A, S.CheckRoom(0), S) + ", " + Read(B, 0, S); }, "1 at 12, fails"},
        {"room", [](CSdiXdrStream& S) { S.Advance(4); return std::to_string(S.CheckRoom(8)) + std::to_string(S.CheckRoom(9)); }, "10"},
        {"byte array to the end", [](CSdiXdrStream& S) { const uint8_t* P = nullptr; const bool Ok = S.GetU8Array(4, 8, &P); return Read(Ok, P - S.CurP(), S); }, "4 at 0"},
        {"byte array one beyond", [](CSdiXdrStream& S) { const uint8_t* P = nullptr; const bool Ok = S.GetU8Array(5, 8, &P); return Read(Ok, 0, S) + (P ? " written" : ""); }, "fails"},
        {"empty byte array at the end", [](CSdiXdrStream& S) { const uint8_t* P = nullptr; const bool Ok = S.GetU8Array(12, 0, &P); return Read(Ok, P - S.CurP(), S); }, "12 at 0"},
        {"byte array whose length wraps", [](CSdiXdrStream& S) { const uint8_t* P = nullptr; const bool Ok = S.GetU8Array(4, 0xFFFFFFFC, &P); return Read(Ok, 0, S); }, "fails"},
        {"string running to a zero", [](CSdiXdrStream& S) { const char* T = nullptr; const bool Ok = S.GetZString(1, &T); return Read(Ok, std::strlen(T), S); }, "3 at 0"},
        {"string at the end", [](CSdiXdrStream& S) { const char* T = nullptr; const bool Ok = S.GetZString(12, &T); return Read(Ok, 0, S); }, "fails"},
    };
    // clang-format on
    for (const ReadCase& C : Cases) {
        // A new buffer and stream for each case, so no position carries over. The stream gets a
        // bare pointer and a length, so Buf has to outlive S.
        Bytes Buf = Data();
        CSdiXdrStream S(Buf.data(), uint32_t(Buf.size()));
        EXPECT_EQ(C.Read(S), C.Outcome) << C.Name;
    }
}

TEST(CSdiXdrStream, StringWithoutZeroInsideTheDataFails)
{
    // The only zero is at index 3: it ends "abc", but a search from index 4 meets d and e and then
    // the end of the data.
    Bytes Buf{'a', 'b', 'c', 0, 'd', 'e'};
    CSdiXdrStream S(Buf.data(), uint32_t(Buf.size()));
    const char* TextP = nullptr;
    ASSERT_TRUE(S.GetZString(0, &TextP));
    EXPECT_STREQ(TextP, "abc");
    EXPECT_FALSE(S.GetZString(4, &TextP)) << "de runs to the end";
    // The zero at index 3 is still there in memory, but the search has to stop at the length given
    // and not at the first zero it could find.
    CSdiXdrStream Shorter(Buf.data(), 3);
    EXPECT_FALSE(Shorter.GetZString(0, &TextP)) << "the zero lies beyond the length given";
}

} // namespace
