// What the status display tests share: the update and log message lists of their byte cases,
// and updates and messages written as text.
#pragma once

#include "Interface/CSdiLogMsgList.h"
#include "Interface/CSdiUpdateList.h"
#include "support/PduTestData.h"
#include "support/WireBytes.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace SdiTest {

using QmTest::Bytes;
using QmTest::CWire;

// "7.1 Double 1.5", "7.6 String hello", "7.7 Bytes 010203".
inline std::string Describe(const CSdiUpdate& U)
{
    std::string Text = std::to_string(U.PageNum()) + "." + std::to_string(U.FieldNum()) + " " +
                       QmfEnumName(SdiValueKindNames, U.Type()) + " ";
    double Double;
    uint32_t Unsigned;
    int32_t Signed;
    bool Bool;
    const char* TextP;
    const uint8_t* DataP;
    uint32_t Length;
    char Buf[32];
    if (U.GetVal(&Double)) {
        std::snprintf(Buf, sizeof Buf, "%g", Double);
        return Text + Buf;
    }
    if (U.GetVal(&Unsigned)) return Text + std::to_string(Unsigned);
    if (U.GetVal(&Signed)) return Text + std::to_string(Signed);
    if (U.GetVal(&Bool)) return Text + (Bool ? "true" : "false");
    if (U.GetVal(&TextP)) return Text + TextP;
    if (U.GetVal(&DataP, &Length))
        for (uint32_t i = 0; i < Length; ++i) {
            std::snprintf(Buf, sizeof Buf, "%02x", DataP[i]);
            Text += Buf;
        }
    return Text;
}

// "5: 100 7 1/2/3/4 tb2 l3 first": file, time stamp, sequence number, subjects, time base,
// level, text.
inline std::string Describe(const CSdiLogMsg& M)
{
    return std::to_string(M.FileNum()) + ": " + std::to_string(M.Timestamp()) + " " +
           std::to_string(M.SeqN()) + " " + std::to_string(M.Subject(0)) + "/" +
           std::to_string(M.Subject(1)) + "/" + std::to_string(M.Subject(2)) + "/" +
           std::to_string(M.Subject(3)) + " tb" + std::to_string(M.Timebase()) + " l" +
           std::to_string(M.Level()) + " " + M.MsgP();
}

// The updates a list decodes to, or {"fails"}.
inline std::vector<std::string> DecodedUpdates(const Bytes& Data)
{
    TQmfRef<CSdiUpdateList> ListP(new CSdiUpdateList(QmTest::Segment(Data)));
    if (!ListP->Decode()) return {"fails"};
    std::vector<std::string> Out;
    while (const CSdiUpdate* UpdateP = ListP->NextUpdateP())
        Out.push_back(Describe(*UpdateP));
    return Out;
}

// The messages a list decodes to, or {"fails"}.
inline std::vector<std::string> DecodedMessages(const Bytes& Data)
{
    TQmfRef<CSdiLogMsgList> ListP(new CSdiLogMsgList(QmTest::Segment(Data)));
    if (!ListP->Decode()) return {"fails"};
    std::vector<std::string> Out;
    while (const CSdiLogMsg* MsgP = ListP->NextP())
        Out.push_back(Describe(*MsgP));
    return Out;
}

// A field record of an update list on the wire.
inline CWire& Field(CWire& W, uint32_t FieldNum, uint16_t TypeLen, uint16_t Offset)
{
    return W.U32(FieldNum).U16(TypeLen).U16(Offset);
}

// Page 7 with a field of every kind, numbered 1 to 8: the values lie from offset 76 (the page
// count, one page head, eight fields of 8 bytes) in field order, as the encoder puts them.
inline Bytes AllKinds()
{
    const double Double = 1.5;
    CWire W;
    W.U32(1).U32(7).U32(8);
    Field(W, 1, 0x1000, 76);
    Field(W, 2, 0x2000, 84);
    Field(W, 3, 0x3000, 88);
    Field(W, 4, 0x4000, 0);
    Field(W, 5, 0x5000, 0);
    Field(W, 6, 0x6000, 92);
    Field(W, 7, 0x7003, 98);
    Field(W, 8, 0x0000, 0);
    return W.Raw(&Double, sizeof Double)
        .U32(0xFFFFFFFF)
        .U32(0xFFFFFFFE)
        .Raw("hello", 6)
        .Raw(Bytes{1, 2, 3});
}

inline const std::vector<std::string> AllKindsText = {
    "7.1 Double 1.5", "7.2 Unsigned 4294967295", "7.3 Signed -2",    "7.4 Bool false",
    "7.5 Bool true",  "7.6 String hello",        "7.7 Bytes 010203", "7.8 String ",
};

// A log message record on the wire.
inline CWire& Cell(CWire& W, uint32_t Timestamp, uint32_t SeqN, uint8_t Timebase, uint8_t Level,
                   uint16_t TextOffset)
{
    return W.U32(Timestamp).U32(SeqN).U32(1).U32(2).U32(3).U32(4).U8(Timebase).U8(Level).U16(
        TextOffset);
}

// Two messages of file 5 and one of file 9, their texts from offset 104 (the counts, the heads
// of two files and three records) in message order, as the encoder puts them; the first u16 is
// Skipped.
inline Bytes ThreeMessages(uint16_t Skipped = 0)
{
    CWire W;
    W.U16(Skipped).U16(2).U32(5).U32(2);
    Cell(W, 100, 7, 2, 3, 104);
    Cell(W, 101, 8, 0, 1, 110);
    W.U32(9).U32(1);
    Cell(W, 0xFFFFFFFF, 9, 255, 255, 117);
    return W.Raw("first", 6).Raw("second", 7).Raw("third", 6);
}

inline const std::vector<std::string> ThreeMessagesText = {
    "5: 100 7 1/2/3/4 tb2 l3 first",
    "5: 101 8 1/2/3/4 tb0 l1 second",
    "9: 4294967295 9 1/2/3/4 tb255 l255 third",
};

} // namespace SdiTest
