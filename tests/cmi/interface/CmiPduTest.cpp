// The messaging PDU table and its receive rules: every identifier with its class, body length,
// lifetime, sender and answers; the factory's out-of-line data rules, refusals and their log
// lines, the trash PDU when memory runs out; and the bytes the representative PDUs carry.
#include "Interface/CmiPdu.h"
#include "CmiTestData.h"
#include "Qmf/QmfResultCodes.h"
#include "support/ActorTestSupport.h"
#include "support/CRecordingTriLog.h"
#include "support/FactoryCases.h"

#include <ace/Log_Msg.h>
#include <ace/Log_Msg_Callback.h>
#include <ace/Log_Record.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace CmiTest;
using QmTest::Bytes;
using QmTest::CWire;
using QmTest::SameBytes;

// What this thread writes to ACE's log while it lives, instead of standard error.
class CAceLogCapture : public ACE_Log_Msg_Callback
{
public:
    // The flags are read before the body changes them, so that the destructor can put them back.
    // ACE_LOG_MSG is the calling thread's own logger, so lines written by other threads do not
    // arrive here.
    CAceLogCapture() : m_Flags(ACE_LOG_MSG->flags())
    {
        // The callback is in place before the flag that makes ACE use it. Clearing STDERR then
        // keeps the expected error lines out of the test output.
        ACE_LOG_MSG->msg_callback(this);
        ACE_LOG_MSG->set_flags(ACE_Log_Msg::MSG_CALLBACK);
        ACE_LOG_MSG->clr_flags(ACE_Log_Msg::STDERR);
    }
    ~CAceLogCapture() override
    {
        // ACE must not keep a pointer to an object that is going. set_flags only adds bits, so
        // MSG_CALLBACK is cleared by hand first; if it was on before the capture, the saved flags
        // bring it back.
        ACE_LOG_MSG->msg_callback(nullptr);
        ACE_LOG_MSG->clr_flags(ACE_Log_Msg::MSG_CALLBACK);
        ACE_LOG_MSG->set_flags(m_Flags);
    }
    // The text is copied because the record belongs to the caller. Its line end comes with it,
    // which is why the expected texts end in a newline.
    void log(ACE_Log_Record& Record) override { Lines.push_back(Record.msg_data()); }

    // The lines without the file and line in front.
    std::vector<std::string> Texts() const
    {
        // A line such as "CmiPduTable.cpp:12: Invalid PduID" is cut after the first colon and
        // space that follow ".cpp:", leaving "Invalid PduID". The colon directly after ".cpp" does
        // not match, as a digit follows it. A line without ".cpp:" is kept whole.
        std::vector<std::string> Out;
        for (const std::string& Line : Lines) {
            const size_t At = Line.find(".cpp:");
            const size_t Text = At == std::string::npos ? 0 : Line.find(": ", At) + 2;
            Out.push_back(Line.substr(Text));
        }
        return Out;
    }

    // Public so that a test can clear it between two phases and look at the raw lines, source file
    // included.
    std::vector<std::string> Lines;

private:
    unsigned long m_Flags;
};

// What the tests expect of one PDU, written out by hand and not taken from the table under test,
// so that an unintended change in the table makes a test fail.
struct Row
{
    uint32_t ID;
    const char* Class;
    // Bytes of the body alone, without the frame's header: it is compared with EncSize and passed
    // to CmiNewPdu as the length.
    uint32_t BodyLen;
    uint32_t Lifetime;
    IfPduFrom From;
    const char* Name;
    // Identifiers that must be accepted as an answer to this PDU; their order does not matter. The
    // responses have none.
    std::vector<uint32_t> Answers;
};

// Built at the first call and kept for the rest of the run, so the reference stays valid. A new
// PDU needs a row here as well, or the count in the first test no longer matches.
const std::vector<Row>& Rows()
{
    constexpr auto S = IfPduFrom::Server;
    constexpr auto C = IfPduFrom::Client;
    // The low bytes of the identifiers differ in all rows, 0x00 to 0x10, 0x40 to 0x52 and 0x80 to
    // 0x86, which is what makes a search by low byte unambiguous. Some values in these ranges have
    // no row, such as 0x0A and 0x85, and the tests use those as unknown identifiers.
    static const std::vector<Row> All = {
        {0x00, "CCmiPdu_MiscDataMsg", 10, 5, S, "Misc Data Msg", {0x4080}},
        {0x01, "CCmiPdu_LongMsg", 8, 5, S, "Long Msg", {0x4080}},
        {0x02, "CCmiPdu_CanMsg", 392, 5, S, "Can Msg", {0x4080}},
        {0x03, "CCmiPdu_MiscDataRsp", 10, 5, S, "Misc Data Rsp", {0x4080}},
        {0x04, "CCmiPdu_LongRsp", 8, 5, S, "Long Rsp", {0x4080}},
        {0x05, "CCmiPdu_CanRsp", 392, 5, S, "Can Rsp", {0x4080}},
        {0x06, "CCmiPdu_MsgDelivered", 12, 5, S, "Msg Delivered", {0x4080}},
        {0x07, "CCmiPdu_MsgStatus", 12, 5, S, "Msg Status", {0x4080}},
        {0x08, "CCmiPdu_MCR", 28, 5, S, "MCR", {0x4080}},
        {0x09, "CCmiPdu_ServiceLevel", 15, 5, S, "Service Level", {0x4080}},
        {0x0B, "CCmiPdu_GroupRsp", 40, 5, S, "Group Rsp", {0x4080}},
        {0x0C, "CCmiPdu_DecodedLongMsg", 8, 5, S, "Decoded Long Msg", {0x4080}},
        {0x0D, "CCmiPdu_DecodedLongRsp", 8, 5, S, "Decoded Long Rsp", {0x4080}},
        {0x0E, "CCmiPdu_AliasChanged", 4, 5, S, "Alias Changed", {0x4080}},
        {0x0F, "CCmiPdu_DeviceDataChanged", 8, 5, S, "Device Data Changed", {0x4080}},
        {0x10, "CCmiPdu_ForwardMsg", 144, 5, S, "ForwardMsg Rsp", {0x4080}},
        {0x40, "CCmiPdu_ReqPMsg", 20, 60, C, "QPMsg", {0x4084, 0x4080}},
        {0x41, "CCmiPdu_ReqGMsg", 20, 60, C, "QGMsg", {0x4084, 0x4080}},
        {0x46, "CCmiPdu_ReqIMsg", 20, 60, C, "QIMsg", {0x4084, 0x4080}},
        {0x47, "CCmiPdu_ReqWru", 4, 10, C, "WRU", {0x4082, 0x4080}},
        {0x48, "CCmiPdu_ReqFullBind", 4, 10, C, "FullBind", {0x4080}},
        {0x49, "CCmiPdu_ReqPartialBind", 4, 10, C, "PartialBind", {0x4080}},
        {0x4B, "CCmiPdu_ReqDeviceAlias", 4, 10, C, "GetDeviceAlias", {0x4081, 0x4080}},
        {0x4C, "CCmiPdu_ReqNewCookie", 4, 10, C, "GetNewCookie", {0x4083, 0x4080}},
        {0x4D, "CCmiPdu_ReqSetCookie", 4, 10, C, "SetCookie", {0x4080}},
        {0x4E, "CCmiPdu_ReqSetAppID", 4, 10, C, "SetCmiAppID", {0x4080}},
        {0x4F, "CCmiPdu_ReqEnableSL", 4, 10, C, "EnableServiceLevel", {0x4080}},
        {0x50, "CCmiPdu_ReqAliasInfo", 64, 60, C, "GetAliasInfo", {0x4086, 0x4080}},
        {0x51, "CCmiPdu_ReqSvrDecode", 4, 10, C, "Server Decode", {0x4080}},
        {0x52, "CCmiPdu_SubScribeDevChanges", 4, 10, C, "Subscribe Dev Changes", {0x4080}},
        {0x4080, "CCmiPdu_RspGeneral", 4, 10, IfPduFrom::Both, "General", {}},
        {0x4081, "CCmiPdu_RspDevAlias", 64, 5, S, "DeviceAlias", {}},
        {0x4082, "CCmiPdu_RspLocation", 32, 5, S, "Location", {}},
        {0x4083, "CCmiPdu_RspCookie", 8, 5, S, "Cookie", {}},
        {0x4084, "CCmiPdu_RspMsgKey", 8, 5, S, "MessageKey", {}},
        {0x4086, "CCmiPdu_RspAliasInfo", 4, 5, S, "AliasInfo", {}},
    };
    return All;
}

TEST(CmiPdus, EveryRowWithItsClassBodyLifetimeAndAnswers)
{
    const CIfPduSet& Set = CmiPdus();
    EXPECT_STREQ(Set.InterfaceP(), "cmi");
    EXPECT_EQ(Set.GeneralRspID(), 0x4080u);
    // Together with the search for each row below, the equal count means that the table has no PDU
    // that is missing from Rows.
    EXPECT_EQ(size_t(Set.end() - Set.begin()), Rows().size());
    for (const Row& R : Rows()) {
        SCOPED_TRACE(R.Name);
        const IfPduInfo* InfoP = Set.ByID(R.ID);
        // ASSERT and not EXPECT, because the pointer is used in the lines that follow.
        ASSERT_NE(InfoP, nullptr);
        EXPECT_STREQ(InfoP->ClassP, R.Class);
        EXPECT_EQ(InfoP->Lifetime, R.Lifetime);
        EXPECT_EQ(InfoP->From, R.From);
        // Compares pointers: the name must lead to the very entry found by identifier, not to one
        // with equal contents.
        EXPECT_EQ(Set.ByName(R.Name), InfoP);
        for (uint32_t Answer : R.Answers)
            EXPECT_TRUE(InfoP->Answers.Takes(Answer)) << std::hex << Answer;
        // No PDU has the identifier 0x4085, so no set of answers may accept it.
        EXPECT_FALSE(InfoP->Answers.Takes(0x4085));
        // Neither a trash PDU nor a pool is given, so a null result can only be a refusal and the
        // PDU has to come from ordinary memory.
        TQmfRef<CTriPdu> PduP = CmiNewPdu(R.ID, R.BodyLen, nullptr, nullptr);
        ASSERT_NE(PduP, nullptr);
        EXPECT_EQ(PduP->PduID(), R.ID);
        EXPECT_EQ(PduP->EncSize(), R.BodyLen);
        // The type is what lies above the low 14 bits: 0x0040 gives 0 and 0x4080 gives 1.
        EXPECT_EQ(PduP->PduType(), R.ID >> 14);
    }
    // Both low bytes lie in gaps of the table, between 0x09 and 0x0B and between 0x84 and 0x86.
    EXPECT_EQ(Set.ByLowByte(0x0A), nullptr);
    EXPECT_EQ(Set.ByLowByte(0x85), nullptr);
}

TEST(CmiNewPdu, RefusesWhatHasNoClassOrAnotherLengthAndGivesTheTrashWhenMemoryRunsOut)
{
    AceScope Ace;
    CAceLogCapture Capture;
    // Recognised below by its address, so its identifier and size of zero play no part.
    TQmfRef<CTriPdu> TrashP(new QmTest::CBlobPdu(0, 0, 0));
    for (const Row& R : Rows()) {
        // A wrong length gives null even though a trash PDU is on offer; the trash is for lack of
        // memory only.
        EXPECT_EQ(CmiNewPdu(R.ID, R.BodyLen + 4, TrashP.Get(), nullptr), nullptr) << R.Name;
        // Here the length is right and only the pool is too small. Each row gets a new pool, so no
        // earlier row can have used it up.
        EXPECT_EQ(CmiNewPdu(R.ID, R.BodyLen, TrashP.Get(), QmfCreateMallocPool(8, false, "tiny")),
                  TrashP.Get())
            << R.Name;
    }
    // 0x8001 has no row of its own, but its low byte 0x01 is the long message, and the PDU made
    // carries that row's identifier.
    EXPECT_EQ(CmiNewPdu(0x8001, 8, TrashP.Get(), nullptr)->PduID(), 0x0001u) << "by the low byte";
    // Drops what the calls above logged, so that the count below covers the four unknown
    // identifiers alone.
    Capture.Lines.clear();
    // Two identifiers lie in gaps, and two just past the end of a range: 0x11 after 0x10, and
    // 0x53, the low byte of 0x8053, after 0x52.
    for (uint32_t Unknown : {0x000Au, 0x4085u, 0x0011u, 0x8053u})
        EXPECT_EQ(CmiNewPdu(Unknown, 4, TrashP.Get(), nullptr), nullptr) << std::hex << Unknown;
    EXPECT_EQ(Capture.Texts(), std::vector<std::string>(4, "Invalid PduID\n"));
    // Guards the access to the first line below.
    ASSERT_FALSE(Capture.Lines.empty());
    // Looks at the raw line, since Texts has removed the source file from its copy.
    EXPECT_NE(Capture.Lines[0].find("CmiPduTable.cpp:"), std::string::npos) << Capture.Lines[0];
}

TEST(CmiPduFactory, OutOfLineDataRulesAndRefusals)
{
    AceScope Ace;
    CAceLogCapture Capture;
    // The pool made with 0 sets no limit that these cases meet, so each "none" below is a refusal
    // and not a lack of memory.
    CIfPduFactory Factory(CmiPdus(), QmfCreateMallocPool(0, false, "factory test"));
    // Refusals of identifiers and of data go to ACE's log (below), the others to the endpoint's.
    QmTest::ExpectFactoryCases(Factory, {
                                            {0x0001, 8, 5, "0001 segment 5", ""},
                                            {0x0001, 8, 0, "0001 no-data", ""},
                                            {0x0004, 8, 1, "0004 segment 1", ""},
                                            {0x000C, 8, 9, "000c segment 9", ""},
                                            {0x000D, 8, 2, "000d segment 2", ""},
                                            {0x4086, 4, 70, "4086 segment 70", ""},
                                            {0x4086, 4, 0, "4086 no-data", ""},
                                            {0x0040, 20, 3, "0040 segment 3", ""},
                                            {0x8001, 8, 0, "0001 no-data", ""},
                                            {0x0000, 10, 2, "none", ""},
                                            {0x0009, 15, 1, "none", ""},
                                            {0x000E, 4, 4, "none", ""},
                                            {0x4080, 4, 1, "none", ""},
                                            {0x000A, 4, 0, "none", ""},
                                            {0x4085, 4, 3, "none", ""},
                                            {0x0001, 9, 0, "none", "4110000A"},
                                            {0x0009, 16, 0, "none", "4110000A"},
                                        });
    // The lines stand in the order of the cases: four known PDUs that came with data they may not
    // have, then 0x000A and 0x4085, which are unknown. The two wrong lengths are absent because
    // they went to the endpoint's log.
    EXPECT_EQ(Capture.Texts(), (std::vector<std::string>{
                                   "Invalid incoming Cmi PDU: 0x0\n",
                                   "Invalid incoming Cmi PDU: 0x9\n",
                                   "Invalid incoming Cmi PDU: 0xe\n",
                                   "Invalid incoming Cmi PDU: 0x4080\n",
                                   "Invalid PduID\n",
                                   "Invalid PduID\n",
                               }));
}

TEST(CmiPduFactory, ExhaustedMemoryReadsIntoTheTrash)
{
    QmTest::CRecordingTriLog Log;
    // A pool of 16 is too small for either PDU below, so both requests fall back on the trash.
    CIfPduFactory Factory(CmiPdus(), QmfCreateMallocPool(16, false, "no room"));
    // The trash shows its own identifier 0000, not the 0001 asked for. The 300 bytes announced
    // still have to be read from the stream, so they get a data object too, marked as truncated.
    EXPECT_EQ(QmTest::DescribePdu(Factory.NewPdu(0x0001, 8, 300, &Log), Factory),
              "0000 trash trash-data truncated");
    // With no data announced, the trash PDU comes alone.
    EXPECT_EQ(QmTest::DescribePdu(Factory.NewPdu(0x4080, 4, 0, &Log), Factory),
              "0000 trash no-data");
    // The failure is logged once for each request with the identifier that was asked for, in
    // decimal: 16512 is 0x4080.
    EXPECT_EQ(Log.Lines,
              (std::vector<std::string>{
                  "e <- Error 4100050E allocating PDU (PduID=1, PduLen=8, OdaLen=300)",
                  "e <- Error 4100050E allocating PDU (PduID=16512, PduLen=4, OdaLen=0)"}));
}

TEST(CmiPdus, RepresentativeBodiesOnTheWire)
{
    struct Case
    {
        const char* Name;
        TQmfRef<CTriPdu> PduP;
        // The expected bytes after the frame's header, compared with the parsed frame's body.
        Bytes Body;
    };
    // The first two values travel as 4 bytes each, the next two as single bytes and the last three
    // as 2 each. That makes 16, and the address in front brings the head to 20.
    const CmiMsgInfo Info{2, 3, 3, 1, 0x0021, 0x0003, 0};
    // The braces set the whole record to zero. The texts copied in below have no terminator of
    // their own, and the expected bodies count on zeros in the rest of each field.
    CmiCannedMsgInfo Canned{};
    Canned.Addr = 1;
    Canned.Msg = 2;
    std::memcpy(Canned.AddrText, "addr", 4);
    std::memcpy(Canned.MsgText, "msg", 3);
    CmiGrpRspInfo Group{};
    Group.DeviceId = 0x01020304;
    Group.MCR = 5;
    std::memcpy(Group.Text, "ok", 2);
    // The bytes within each wider value differ, so a swapped order cannot pass: 0x0304 must arrive
    // as 04 03. The record is 15 bytes long, with no padding between its fields.
    CmiServiceLevel Level{5, 2, 0x0304, 0x0506, 0x0708090A, 1, 0};
    CmiFwdMsgInfo Forward{};
    Forward.PAddr = 9;
    Forward.AddrType = 2;
    // The three doubles are exact in binary, so their bit patterns can be compared. With the two
    // 4-byte numbers behind them they make the 32 bytes of the body.
    const CmiLocation Where{1.5, -2.0, 0.25, 7, 8};
    CmiAlias Alias{};
    Alias.Set("team");
    // The key fills the first 8 bytes of the bodies that carry it. It is written with U32 even in
    // front of a record that is little-endian itself, so one body can hold both byte orders.
    const CmiMessageKey Key{5, 7};
    // clang-format off
    const Case Cases[] = {
        {"message head", new CCmiPdu_ReqPMsg(CmiMsgHead::Make(1, &Info), D, 0), CWire().U32(1).U32(2).U32(3).U8(3).U8(1).U16(0x0021).U16(3).U16(0)},
        {"head without info", new CCmiPdu_ReqGMsg(CmiMsgHead::Make(1, nullptr), D, 0), CWire().U32(1).Zeros(16)},
        {"set cookie", new CCmiPdu_ReqSetCookie(0x12345678, D, 0), Bytes{0x12, 0x34, 0x56, 0x78}},
        {"full bind", new CCmiPdu_ReqFullBind(0xFFFF, D, 0), Bytes{0, 0, 0xFF, 0xFF}},
        {"alias", new CCmiPdu_ReqAliasInfo(Alias, D, 0), CWire().Text("team", 64)},
        {"misc data", new CCmiPdu_MiscDataMsg(Key, uint16_t(0x0102), D, 0), CWire().U32(5).U32(7).U16(0x0102)},
        {"canned, unconverted", new CCmiPdu_CanMsg(Key, Canned, D, 0), CWire().U32(5).U32(7).U8(1).U8(2).Zeros(2).Text("addr", 128).Text("msg", 252)},
        {"delivered", new CCmiPdu_MsgDelivered(Key, 0x41700005u, D, 0), CWire().U32(5).U32(7).U32(0x41700005)},
        {"service level, little-endian", new CCmiPdu_ServiceLevel(Level, D, 0), CWire().Raw(Le(5, 4)).U8(2).Raw(Le(0x0304, 2)).Raw(Le(0x0506, 2)).Raw(Le(0x0708090A, 4)).U8(1).U8(0)},
        {"group response, little-endian", new CCmiPdu_GroupRsp(Key, Group, D, 0), CWire().U32(5).U32(7).Raw(Le(0x01020304, 4)).U8(5).Zeros(11).Text("ok", 16)},
        {"forward", new CCmiPdu_ForwardMsg(Key, Forward, D, 0), CWire().U32(5).U32(7).U32(9).U8(2).Zeros(131)},
        {"location, doubles little-endian", new CCmiPdu_RspLocation(Where, D, 0), CWire().Raw(LeDouble(1.5)).Raw(LeDouble(-2.0)).Raw(LeDouble(0.25)).U32(7).U32(8)},
        {"cookie", new CCmiPdu_RspCookie(0u, 0xCAFEu, D, 0), CWire().U32(0).U32(0xCAFE)},
        {"device data changed", new CCmiPdu_DeviceDataChanged(5u, 3u, D, 0), CWire().U32(5).U32(3)},
    };
    // clang-format on
    for (const Case& C : Cases) {
        const auto Frame = QmTest::ParseFrame(QmTest::PduWireBytes(*C.PduP));
        // Stops here when the bytes do not form a frame, since the next line uses its body.
        ASSERT_TRUE(Frame) << C.Name;
        EXPECT_TRUE(SameBytes(Frame->Body, C.Body)) << C.Name;
    }
}

} // namespace
