// The system status PDU set on the wire: identifier, envelope, deadline and exact body of every
// class, and the receive forms decoding what was sent.
#include "Interface/SsiPdu.h"
#include "Interface/CSsiPduFactory.h"
#include "Qmf/CQmfSegOda.h"
#include "SsiTestData.h"
#include "support/WireBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using namespace SsiTest;

using QmTest::Bytes;
using QmTest::CWire;
using QmTest::ParseFrame;
using QmTest::PduWireBytes;
using QmTest::SameBytes;

// Time handed to every PDU of the table. The expected deadlines are sums with it: 1010 is Now +
// 10, 1120 is Now + 120, 1300 is Now + 300. The events and the file answer expect 0 even though
// they are given Now too.
constexpr uint32_t Now = 1000;

Bytes TextBytes(const std::string& S)
{
    return Bytes(S.begin(), S.end());
}

struct SentCase
{
    const char* Name;
    // Called anew by each test, so no PDU is shared between them.
    std::function<TQmfRef<CTriPdu>()> Make;
    // The top two bits are the PDU type: 0x24 >> 14 is 0 for a request, 0x4082 >> 14 is 1 for a
    // response, 0x8040 >> 14 is 2 for an event.
    uint16_t PduID;
    uint32_t Deadline;
    Bytes Body;
    Bytes Oda;
};

std::vector<SentCase> SentCases()
{
    // Longer than the 63-byte name field, which holds 62 characters and the NUL: the last 8 of the
    // 70 are dropped and the flag still sits at offset 63.
    const std::string Long70(70, 'n');
    // The path field is 1023 bytes, so 1022 characters survive and the last 78 are cut. One zero
    // byte follows, which puts the 32-bit value at offset 1024.
    const std::string Path1100(1100, 'p');
    // Body of the requests on a named file: 63 bytes of name and one of flag, 64 in all.
    auto Name = [](const std::string& S, uint8_t Flag) { return CWire().Text(S, 63).U8(Flag); };
    auto Value = [](uint32_t V) { return CWire().U32(V); };
    // clang-format off
    return {
        {"FilGet", [] { return new CSsiPdu_Req_FilGet("system", 1, D, Now); }, 0x00, 1010, Name("system", 1), {}},
        {"FilGet long name", [Long70] { return new CSsiPdu_Req_FilGet(Long70.c_str(), 0, D, Now); }, 0x00, 1010, Name(std::string(62, 'n'), 0), {}},
        {"FilPut", [] { return new CSsiPdu_Req_FilPut(1, Segment("image"), D, Now); }, 0x01, 1010, Value(1), TextBytes("image")},
        {"FilLok", [] { return new CSsiPdu_Req_FilLok("computers", 0, D, Now); }, 0x02, 1010, Name("computers", 0), {}},
        {"FilRel", [] { return new CSsiPdu_Req_FilRel("computers", 0, D, Now); }, 0x03, 1010, Name("computers", 0), {}},
        {"FilDel", [] { return new CSsiPdu_Req_FilDel("old", 0, D, Now); }, 0x04, 1010, Name("old", 0), {}},
        {"FilUid", [] { return new CSsiPdu_Req_FilUid("system", 0, D, Now); }, 0x05, 1010, Name("system", 0), {}},
        {"FilMon", [] { return new CSsiPdu_Req_FilMon(1, D, Now); }, 0x06, 1010, Value(1), {}},
        {"ModMon", [] { return new CSsiPdu_Req_ModMon(0, D, Now); }, 0x07, 1010, Value(0), {}},
        {"AlmClr", [] { return new CSsiPdu_Req_AlmClr(SsiAlarmKey{0x80000001, 3, 0x01020304}, D, Now); }, 0x08, 1010, CWire().U32(0x80000001).U32(3).U32(0x01020304), {}},
        {"AlmMon", [] { return new CSsiPdu_Req_AlmMon(1, D, Now); }, 0x09, 1010, Value(1), {}},
        {"AlmGet", [] { return new CSsiPdu_Req_AlmGet(0, D, Now); }, 0x0A, 1010, Value(0), {}},
        {"Challenge", [] { return new CSsiPdu_Req_Challenge(0, Segment("nonce"), D, Now); }, 0x0B, 1010, Value(0), TextBytes("nonce")},
        {"Encrypt", [] { return new CSsiPdu_Req_Encrypt(7, Segment("plain"), D, Now); }, 0x0C, 1010, Value(7), TextBytes("plain")},
        {"Decrypt", [] { return new CSsiPdu_Req_Decrypt(7, Segment("cipher"), D, Now); }, 0x0D, 1120, Value(7), TextBytes("cipher")},
        {"ErrMsg", [] { return new CSsiPdu_Req_ErrMsg(0x41200013, 1033, D, Now); }, 0x0E, 1120, CWire().U32(0x41200013).U32(1033), {}},
        {"SystemBackup", [] { return new CSsiPdu_Req_SystemBackup("/backups/b1", 0x8003FFFF, D, Now); }, 0x11, 1300, CWire().Text("/backups/b1", 1023).U8(0).U32(0x8003FFFF), {}},
        {"SystemRestore long path", [Path1100] { return new CSsiPdu_Req_SystemRestore(Path1100.c_str(), 6, D, Now); }, 0x12, 1300, CWire().Text(std::string(1022, 'p'), 1023).U8(0).U32(6), {}},
        {"GetCompIndex", [] { return new CSsiPdu_Req_GetCompIndex(0, D, Now); }, 0x13, 1010, Value(0), {}},
        {"AlmTest", [] { return new CSsiPdu_Req_AlmTest(3, D, Now); }, 0x14, 1010, Value(3), {}},
        {"ChangePW", [] { return new CSsiPdu_Req_ChangePW("old pw", "new pw", D, Now); }, 0x15, 1010, CWire().Text("old pw", 63).Text("new pw", 63).U8(0).U8(0), {}},
        {"GetCompatibilityNumber", [] { return new CSsiPdu_Req_GetCompatibilityNumber(0, D, Now); }, 0x16, 1010, Value(0), {}},
        {"VerifyUserGroup", [] { return new CSsiPdu_Req_VerifyUserGroup(0, D, Now); }, 0x20, 1010, Value(0), {}},
        {"Failback", [] { return new CSsiPdu_Req_Failback(0, D, Now); }, 0x21, 1010, Value(0), {}},
        {"SystemPause", [] { return new CSsiPdu_Req_SystemPause(0, D, Now); }, 0x22, 1010, Value(0), {}},
        {"SystemResume", [] { return new CSsiPdu_Req_SystemResume(0, D, Now); }, 0x23, 1010, Value(0), {}},
        {"SystemShutdown", [] { return new CSsiPdu_Req_SystemShutdown(2, D, Now); }, 0x24, 1010, Value(2), {}},
        {"GpsFactoryReset", [] { return new CSsiPdu_Req_GpsFactoryReset(0, D, Now); }, 0x25, 1010, Value(0), {}},
        {"ForceTransfer", [] { return new CSsiPdu_Req_ForceTransfer(0, D, Now); }, 0x26, 1010, Value(0), {}},
        {"Rsp_Challenge", [] { return new CSsiPdu_Rsp_Challenge(0, Segment("answer"), D, Now); }, 0x4080, 1010, Value(0), TextBytes("answer")},
        {"Rsp_General", [] { return new CSsiPdu_Rsp_General(0x41200001, D, Now); }, 0x4082, 1010, Value(0x41200001), {}},
        {"Rsp_General with data", [] { return new CSsiPdu_Rsp_General(0, Segment("text"), D, Now); }, 0x4082, 1010, Value(0), TextBytes("text")},
        {"Rsp_File", [] { return new CSsiPdu_Rsp_File(0, Segment("file"), D, Now); }, 0x4083, 0, Value(0), TextBytes("file")},
        {"Rsp_Uid", [] { return new CSsiPdu_Rsp_Uid(0x8000ABCD, D, Now); }, 0x4084, 1010, Value(0x8000ABCD), {}},
        {"Rsp_CompIndex", [] { return new CSsiPdu_Rsp_CompIndex(5u, D, Now); }, 0x4086, 1010, Value(5), {}},
        {"Rsp_CompatibilityNumber", [] { return new CSsiPdu_Rsp_CompatibilityNumber(0x01020304u, D, Now); }, 0x4087, 1010, Value(0x01020304), {}},
        {"Rsp_UserGroup", [] { return new CSsiPdu_Rsp_UserGroup(12u, D, Now); }, 0x4089, 1010, Value(12), {}},
        {"Evt_FilEvent", [] { return new CSsiPdu_Evt_FilEvent("system", 4, 0x80000007, D, Now); }, 0x8040, 0, CWire().Text("system", 63).U8(4).U32(0x80000007), {}},
        {"Evt_ModEvent", [] { return new CSsiPdu_Evt_ModEvent(9, 103, D, Now); }, 0x8041, 0, CWire().U32(9).U32(103), {}},
        {"Evt_NewAlm", [] { return new CSsiPdu_Evt_NewAlm(0, Segment("alarms"), D, Now); }, 0x8042, 0, Value(0), TextBytes("alarms")},
    };
    // clang-format on
}

TEST(SsiPdu, EveryClassSendsItsIdentifierDeadlineAndBody)
{
    for (const SentCase& C : SentCases()) {
        TQmfRef<CTriPdu> PduP = C.Make();
        const auto Frame = ParseFrame(PduWireBytes(*PduP));
        ASSERT_TRUE(Frame) << C.Name;
        // The first byte tells whether data follows the body: 0xF8 with data, 0xF7 without.
        EXPECT_EQ(Frame->Head.Kind, C.Oda.empty() ? 0xF7 : 0xF8) << C.Name;
        EXPECT_EQ(Frame->Head.PduID, C.PduID) << C.Name;
        EXPECT_EQ(Frame->Head.PduInfo >> 6, C.PduID >> 14) << C.Name;
        EXPECT_EQ(Frame->Head.Deadline, C.Deadline) << C.Name;
        // These PDUs go through no session, and their serial number field holds all ones.
        EXPECT_EQ(Frame->Head.SerN, 0xFFFFFFFFu) << C.Name;
        // Data attached behind the body is not counted: for FilPut the length is 4, with "image"
        // apart in Oda.
        EXPECT_EQ(Frame->Head.BodyLen, C.Body.size()) << C.Name;
        EXPECT_TRUE(SameBytes(Frame->Body, C.Body)) << C.Name;
        EXPECT_TRUE(SameBytes(Frame->Oda, C.Oda)) << C.Name;
    }
}

// The factory's receive form of each identifier takes the body that was sent, decodes it, and
// encodes it again to the same bytes.
TEST(SsiPdu, ReceiveFormsDecodeWhatWasSent)
{
    for (const SentCase& C : SentCases()) {
        TQmfRef<CTriPdu> RxP;
        // The factory picks the class by the identifier and is told the size of the body to come;
        // 0 means success.
        ASSERT_EQ(SsiNewPdu(C.PduID, uint32_t(C.Body.size()), nullptr, &RxP), 0u) << C.Name;
        EXPECT_EQ(RxP->PduID(), C.PduID) << C.Name;
        EXPECT_EQ(RxP->PduType(), C.PduID >> 14) << C.Name;
        // Checked with ASSERT because the copy below writes that many bytes into the PDU's buffer.
        ASSERT_EQ(RxP->EncSize(), C.Body.size()) << C.Name;
        std::memcpy(RxP->EncDataP(), C.Body.data(), C.Body.size());
        ASSERT_TRUE(RxP->Decode(nullptr, 0)) << C.Name;
        // A round trip alone would also pass if Decode and Encode both left the bytes as they
        // were; ReceivedFieldsInHostOrder covers that by reading the decoded values.
        ASSERT_TRUE(RxP->Encode(nullptr, 0)) << C.Name;
        EXPECT_TRUE(SameBytes(Bytes(RxP->EncDataP(), RxP->EncDataP() + C.Body.size()), C.Body))
            << C.Name;
    }
}

// Makes a PDU as its receiver holds it: constructed from a size, filled with wire bytes, then
// decoded. EXPECT is used because gtest's ASSERT returns without a value and so cannot stand in a
// function that returns one; a failed check still hands back the PDU.
template <typename T> TQmfRef<T> Received(const Bytes& Body)
{
    TQmfRef<T> PduP(new T(uint32_t(Body.size())));
    std::memcpy(PduP->EncDataP(), Body.data(), Body.size());
    EXPECT_FALSE(PduP->BadSize());
    EXPECT_TRUE(PduP->Decode(nullptr, 0));
    return PduP;
}

TEST(SsiPdu, ReceivedFieldsInHostOrder)
{
    // 68 bytes: the name field of 63, the flag at offset 63 and the value at 64.
    auto FilEvent =
        Received<CSsiPdu_Evt_FilEvent>(CWire().Text("computers", 63).U8(2).U32(0x80000007));
    EXPECT_STREQ(FilEvent->StringP(), "computers");
    EXPECT_EQ(FilEvent->Flag(), 2);
    EXPECT_EQ(FilEvent->Value(), 0x80000007u);

    // Unequal end bytes make a missed byte swap visible: 0x01000009 would read as 0x09000001 on a
    // little-endian host.
    auto ModEvent = Received<CSsiPdu_Evt_ModEvent>(CWire().U32(0x01000009).U32(112));
    EXPECT_EQ(ModEvent->Value1(), 0x01000009u);
    EXPECT_EQ(ModEvent->Value2(), 112u);

    auto Clear = Received<CSsiPdu_Req_AlmClr>(CWire().U32(0x80000001).U32(15).U32(2));
    SsiAlarmKey Key{};
    Clear->Value(&Key);
    // The extra parentheses keep the commas inside the braces from splitting the macro's argument.
    EXPECT_TRUE((Key == SsiAlarmKey{0x80000001, 15, 2}));

    auto Index = Received<CSsiPdu_Rsp_CompIndex>(CWire().U32(0x80000003));
    uint32_t Value = 0;
    Index->Value(&Value);
    EXPECT_EQ(Value, 0x80000003u);

    // The whole body is 1023 + 1 + 4 = 1028 bytes; the zero byte between path and value belongs to
    // the size that Received checks.
    auto Backup =
        Received<CSsiPdu_Req_SystemBackup>(CWire().Text("/backups/b2", 1023).U8(0).U32(0x22));
    EXPECT_STREQ(Backup->StringP(), "/backups/b2");
    EXPECT_EQ(Backup->Value(), 0x22u);

    // Two string fields of 63 and two zero bytes make up the 128 bytes of this body.
    auto ChangePW = Received<CSsiPdu_Req_ChangePW>(CWire().Text("a", 63).Text("b", 63).U16(0));
    EXPECT_STREQ(ChangePW->String1P(), "a");
    EXPECT_STREQ(ChangePW->String2P(), "b");
}

TEST(SsiPdu, StringWithoutTerminatorIsRefused)
{
    // One byte more than the name field, so the flag byte is 'x' as well. The first NUL is the
    // high byte of the value behind it, at offset 64, and must not be accepted as the end of the
    // name.
    Bytes Body(64, 'x');
    TQmfRef<CSsiPdu_Evt_FilEvent> EventP(new CSsiPdu_Evt_FilEvent(68));
    std::memcpy(EventP->EncDataP(), CWire().Raw(Body).U32(1).Data().data(), 68);
    EXPECT_FALSE(EventP->Decode(nullptr, 0));

    TQmfRef<CSsiPdu_Req_ChangePW> PwP(new CSsiPdu_Req_ChangePW(128));
    // The first string is valid, so the refusal is down to the second: its 63 bytes are all 'y',
    // and the two zero bytes right behind the field do not count as its terminator.
    std::memcpy(PwP->EncDataP(), CWire().Text("old", 63).Raw(Bytes(63, 'y')).U16(0).Data().data(),
                128);
    EXPECT_FALSE(PwP->Decode(nullptr, 0)) << "the second string has no NUL";
}

} // namespace
