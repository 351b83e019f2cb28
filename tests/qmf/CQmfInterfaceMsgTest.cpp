// The interface message: its exact buffer layout, the text limits and copies, every refusal,
// the moves of response texts and contents, and received buffers taken, copied or refused.
#include "Qmf/CQmfInterfaceMsg.h"
#include "Qmf/QmfResultCodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
// The refusals in these tests share this one code, and 0 means success.
constexpr uint32_t kFail = QmfRc::UnexpectedError;
// As a stored value it says that no default receiver was chosen. As a position given to a getter
// it asks for the default, which falls back to the first receiver.
constexpr uint32_t kNone = QmfNoDefaultReceiver;

TQmfRef<CQmfInterfaceMsg> NewMsg(CQmfPool* PoolP = nullptr)
{
    return new CQmfInterfaceMsg(PoolP);
}

// A snapshot of the bytes in use, empty for a message without a buffer. Taken before and after a
// refused call, it shows that nothing was changed halfway.
Bytes Used(const CQmfInterfaceMsg& Msg)
{
    const TQmfRef<CQmfAdjSegOda> OdaP = Msg.GetOda();
    return OdaP ? Bytes(OdaP->DataP(), OdaP->DataP() + OdaP->Used()) : Bytes();
}

// Copies the bytes because Off need not be aligned within the vector. The value is read in host
// byte order, and the caller must make sure that four bytes follow Off.
uint32_t U32At(const Bytes& B, size_t Off)
{
    uint32_t V;
    std::memcpy(&V, B.data() + Off, 4);
    return V;
}

// Reads up to the first NUL, so B must hold one at or after Off.
std::string TextAt(const Bytes& B, size_t Off)
{
    return reinterpret_cast<const char*>(B.data() + Off);
}

// Getters return null for a missing text. A std::string must not be built from null, and the
// marker keeps a missing text apart from an empty one.
std::string Str(const char* TextP)
{
    return TextP ? TextP : "<null>";
}

TEST(CQmfInterfaceMsg, ANewMessageIsZeroFilledWithNoDefaultReceiver)
{
    TQmfRef<CQmfInterfaceMsg> MsgP = NewMsg();
    ASSERT_NE(MsgP->GetOda(), nullptr);
    EXPECT_EQ(MsgP->GetOda()->Capacity(), 1024u);
    // The head is 452 bytes of fixed fields and one receiver slot of 256, which is there even
    // while the receiver count is 0.
    Bytes Expected(708, 0);
    // Bytes 12 to 15 hold the default receiver, and all bits set is the value for none.
    std::memset(Expected.data() + 12, 0xFF, 4);
    EXPECT_EQ(Used(*MsgP), Expected);
    const uint8_t* DataP = MsgP->GetOda()->DataP();
    // The 1024 - 708 = 316 bytes behind the used part are zero as well.
    EXPECT_EQ(Bytes(DataP + 708, DataP + 1024), Bytes(316, 0));
    EXPECT_EQ(MsgP->GetDefaultReceiver(), kNone);
    EXPECT_EQ(MsgP->GetReceiverCnt(), 0u);
    // With no receivers there is nothing to fall back to, so the default has no text and its type
    // reads as 254. A missing subject, in contrast, is an empty string.
    EXPECT_EQ(MsgP->GetReceiverStr(kNone), nullptr);
    EXPECT_EQ(MsgP->GetReceiverType(kNone), 254u);
    EXPECT_EQ(MsgP->GetContents(), nullptr);
    EXPECT_STREQ(MsgP->GetSubject(), "");
}

TEST(CQmfInterfaceMsg, EveryFieldAtItsOffset)
{
    TQmfRef<CQmfInterfaceMsg> MsgP = NewMsg();
    MsgP->SetFlags(0x11223344);
    MsgP->SetDeliverBefore(0x55667788);
    MsgP->SetPriority(0x99);
    MsgP->SetSvcLevelAllowed(0xABCD);
    ASSERT_EQ(MsgP->SetSubject("subject"), 0u);
    // The zero byte in the middle shows that the program string is stored by length and not as
    // text.
    ASSERT_EQ(MsgP->SetProgramStr("\x01\x00\x02", 3), 0u);
    ASSERT_EQ(MsgP->SetSender("sender", 5), 0u);
    for (uint32_t i = 0; i < 3; ++i)
        ASSERT_EQ(MsgP->AddReceiver(("r" + std::to_string(i)).c_str(), 10 + i), 0u);
    MsgP->SetDefaultReceiver(2);
    ASSERT_EQ(MsgP->AddMcr("yes"), 0u);
    ASSERT_EQ(MsgP->AddMcr("no"), 0u);
    MsgP->SetContentType(3);
    ASSERT_EQ(MsgP->SetContents("hello", 5), 0u);

    const Bytes B = Used(*MsgP);
    // Three receivers need two slots beyond the one in the head, then come two response slots of
    // 36 bytes and 5 bytes of contents: 708 + 512 + 72 + 5 = 1297.
    ASSERT_EQ(B.size(), 708u + 2 * 256 + 2 * 36 + 5);
    EXPECT_EQ(MsgP->GetOda()->Used(), B.size());
    EXPECT_EQ(U32At(B, 0), 0x11223344u);
    EXPECT_EQ(U32At(B, 4), 0x55667788u);
    EXPECT_EQ(B[8], 0x99);
    // Put together from its two bytes with the low one first.
    EXPECT_EQ(B[10] | B[11] << 8, 0xABCD);
    // From here the 32-bit fields are the default receiver, the receiver count, the response
    // count, the content type and the content length.
    EXPECT_EQ(U32At(B, 12), 2u);
    EXPECT_EQ(U32At(B, 16), 3u);
    EXPECT_EQ(U32At(B, 20), 2u);
    EXPECT_EQ(U32At(B, 24), 3u);
    EXPECT_EQ(U32At(B, 28), 5u);
    EXPECT_EQ(TextAt(B, 32), "subject");
    // The subject field takes 32 to 159. The program string has the 32 bytes behind it, and its
    // length is kept at 192.
    EXPECT_EQ(Bytes(B.begin() + 160, B.begin() + 164), (Bytes{1, 0, 2, 0}));
    EXPECT_EQ(B[192], 3);
    EXPECT_EQ(U32At(B, 196), 5u);
    EXPECT_EQ(TextAt(B, 200), "sender");
    for (uint32_t i = 0; i < 3; ++i) {
        // A slot is a 4-byte type and 252 bytes of text, so receiver 2 starts at 452 + 512 = 964.
        EXPECT_EQ(U32At(B, 452 + 256 * i), 10 + i);
        EXPECT_EQ(TextAt(B, 456 + 256 * i), "r" + std::to_string(i));
    }
    // The responses follow the last receiver slot: 452 + 3 * 256 = 1220, and the next one is 36
    // bytes on. The contents then start at 1220 + 72 = 1292.
    EXPECT_EQ(TextAt(B, 1220), "yes");
    EXPECT_EQ(TextAt(B, 1256), "no");
    // The contents have no NUL and end where the used part ends.
    EXPECT_EQ(std::string(B.begin() + 1292, B.end()), "hello");

    // The default was set to 2, so asking for kNone gives the text of that receiver and its type
    // 10 + 2.
    EXPECT_EQ(Str(MsgP->GetReceiverStr(kNone)), "r2");
    EXPECT_EQ(MsgP->GetReceiverType(kNone), 12u);
    EXPECT_EQ(Str(MsgP->GetMcrStr(1)), "no");
    EXPECT_EQ(MsgP->GetProgramLen(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(MsgP->GetContents()), 5), "hello");
}

// A text setter, the size of its field, and whether a second call replaces the first's text.
struct TextField
{
    const char* Name;
    // Includes the NUL, so the longest text is one byte shorter.
    size_t Size;
    // False for the setters that add a slot. Their first text stays in the message after the
    // second call.
    bool Replaces;
    std::function<uint32_t(CQmfInterfaceMsg&, const char*)> Set;
    std::function<std::string(const CQmfInterfaceMsg&)> Get;
};

// Each on a message with one receiver and one response slot to update.
const TextField kTextFields[] = {
    {"subject", 128, true, [](CQmfInterfaceMsg& M, const char* T) { return M.SetSubject(T); },
     [](const CQmfInterfaceMsg& M) { return Str(M.GetSubject()); }},
    {"sender", 252, true, [](CQmfInterfaceMsg& M, const char* T) { return M.SetSender(T, 1); },
     [](const CQmfInterfaceMsg& M) { return Str(M.GetSenderStr()); }},
    {"new receiver", 252, false,
     [](CQmfInterfaceMsg& M, const char* T) { return M.AddReceiver(T, 1); },
     [](const CQmfInterfaceMsg& M) { return Str(M.GetReceiverStr(M.GetReceiverCnt() - 1)); }},
    {"receiver", 252, true,
     [](CQmfInterfaceMsg& M, const char* T) { return M.UpdateReceiver(T, 1, 0); },
     [](const CQmfInterfaceMsg& M) { return Str(M.GetReceiverStr(0)); }},
    {"new response", 36, false, [](CQmfInterfaceMsg& M, const char* T) { return M.AddMcr(T); },
     [](const CQmfInterfaceMsg& M) { return Str(M.GetMcrStr(M.GetMcrCnt() - 1)); }},
    {"response", 36, true, [](CQmfInterfaceMsg& M, const char* T) { return M.UpdateMcr(T, 0); },
     [](const CQmfInterfaceMsg& M) { return Str(M.GetMcrStr(0)); }},
};

// Gives the two update rows a slot at position 0 to work on. The checks are EXPECT because ASSERT
// can only be used in functions that return void.
TQmfRef<CQmfInterfaceMsg> MsgWithOneOfEach()
{
    TQmfRef<CQmfInterfaceMsg> MsgP = NewMsg();
    EXPECT_EQ(MsgP->AddReceiver("first", 1), 0u);
    EXPECT_EQ(MsgP->AddMcr("ok"), 0u);
    return MsgP;
}

TEST(CQmfInterfaceMsg, TextsUpToTheFieldSizeLessOneAreStoredAndLongerOnesRefused)
{
    for (const TextField& F : kTextFields) {
        SCOPED_TRACE(F.Name);
        TQmfRef<CQmfInterfaceMsg> MsgP = MsgWithOneOfEach();
        const std::string Longest(F.Size - 1, 'x');
        ASSERT_EQ(F.Set(*MsgP, Longest.c_str()), 0u);
        EXPECT_EQ(F.Get(*MsgP), Longest);

        // Taken with the longest text in place, so the comparison below covers that text, the
        // counts and the used size in one go.
        const Bytes Before = Used(*MsgP);
        // Exactly the field size is already refused, since no room is left for the NUL. Long texts
        // are turned down whole and not shortened, unlike the strings of the generic PDUs.
        EXPECT_EQ(F.Set(*MsgP, std::string(F.Size, 'y').c_str()), kFail);
        EXPECT_EQ(F.Set(*MsgP, std::string(F.Size + 40, 'y').c_str()), kFail);
        EXPECT_EQ(F.Set(*MsgP, nullptr), kFail);
        EXPECT_EQ(Used(*MsgP), Before);
    }
}

TEST(CQmfInterfaceMsg, TextsStopAtALineEndAndLeaveTheFieldZeroed)
{
    const struct
    {
        // The text ends at the first carriage return or line feed. One that starts with a line end
        // is stored as empty and still counts as success.
        const char* Text;
        const char* Stored;
    } Cases[] = {{"a\rb", "a"}, {"a\nb", "a"}, {"\r\n", ""}, {"abc", "abc"}, {"", ""}};
    for (const TextField& F : kTextFields) {
        for (const auto& C : Cases) {
            SCOPED_TRACE(std::string(F.Name) + " " + testing::PrintToString(C.Text));
            TQmfRef<CQmfInterfaceMsg> MsgP = MsgWithOneOfEach();
            // Fills the field to its last usable byte first, so that anything the shorter text
            // fails to clear can be found.
            ASSERT_EQ(F.Set(*MsgP, std::string(F.Size - 1, 'z').c_str()), 0u);
            ASSERT_EQ(F.Set(*MsgP, C.Text), 0u);
            EXPECT_EQ(F.Get(*MsgP), C.Stored);
            // The old text does not survive behind the new one.
            const Bytes B = Used(*MsgP);
            // A setter that adds has put the z text into an earlier slot, where it rightly
            // remains, so the search makes sense only for setters that replace.
            if (F.Replaces) {
                EXPECT_EQ(std::string(B.begin(), B.end()).find("zz"), std::string::npos);
            }
        }
    }
}

TEST(CQmfInterfaceMsg, ProgramStringOfFewerThan32Bytes)
{
    TQmfRef<CQmfInterfaceMsg> MsgP = NewMsg();
    const Bytes Prog(31, 0xA5);
    // The field has 32 bytes but takes at most 31, as with the texts.
    ASSERT_EQ(MsgP->SetProgramStr(Prog.data(), 31), 0u);
    EXPECT_EQ(Bytes(MsgP->GetProgramStr(), MsgP->GetProgramStr() + MsgP->GetProgramLen()), Prog);
    EXPECT_EQ(MsgP->SetProgramStr(Bytes(32, 1).data(), 32), kFail);
    EXPECT_EQ(MsgP->SetProgramStr(nullptr, 1), kFail);
    // The two refused calls have left the earlier length alone.
    EXPECT_EQ(MsgP->GetProgramLen(), 31u);
    ASSERT_EQ(MsgP->SetProgramStr("\x07", 1), 0u);
    // One new byte must clear the 30 old ones behind it, which a reader of the whole field would
    // otherwise still see.
    EXPECT_EQ(Bytes(MsgP->GetProgramStr(), MsgP->GetProgramStr() + 32),
              (Bytes{7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(CQmfInterfaceMsg, ReceiversByPositionAndTheDefault)
{
    TQmfRef<CQmfInterfaceMsg> MsgP = NewMsg();
    ASSERT_EQ(MsgP->AddReceiver("zero", 2), 0u);
    ASSERT_EQ(MsgP->AddReceiver("one", 4), 0u);
    // No default has been chosen yet, so the first receiver stands in for it.
    EXPECT_EQ(Str(MsgP->GetReceiverStr(kNone)), "zero");
    EXPECT_EQ(MsgP->GetReceiverType(kNone), 2u);
    MsgP->SetDefaultReceiver(1);
    EXPECT_EQ(Str(MsgP->GetReceiverStr(kNone)), "one");
    // The position is not in use, as there are only receivers 0 and 1. The call reports nothing
    // and the earlier choice stays.
    MsgP->SetDefaultReceiver(2);
    EXPECT_EQ(MsgP->GetDefaultReceiver(), 1u);
    EXPECT_EQ(MsgP->GetReceiverStr(2), nullptr);
    EXPECT_EQ(MsgP->GetReceiverType(2), 254u);
    // An update needs a receiver that exists; it does not add one at the end.
    EXPECT_EQ(MsgP->UpdateReceiver("two", 6, 2), kFail);
    ASSERT_EQ(MsgP->UpdateReceiver("uno", 9, 1), 0u);
    EXPECT_EQ(Str(MsgP->GetReceiverStr(1)), "uno");
    EXPECT_EQ(MsgP->GetReceiverType(1), 9u);
    EXPECT_EQ(MsgP->GetReceiverCnt(), 2u);
}

TEST(CQmfInterfaceMsg, ReceiversAddedAfterResponsesMoveTheResponsesUp)
{
    TQmfRef<CQmfInterfaceMsg> MsgP = NewMsg();
    ASSERT_EQ(MsgP->AddMcr("yes"), 0u);
    ASSERT_EQ(MsgP->AddMcr("no"), 0u);
    // The first receiver goes into the slot of the head and moves nothing. Each of the other four
    // pushes the responses up by 256 bytes, so they end at 708 + 4 * 256 = 1732 with their texts
    // and order kept.
    for (const char* R : {"a", "b", "c", "d", "e"})
        ASSERT_EQ(MsgP->AddReceiver(R, 1), 0u);
    const Bytes B = Used(*MsgP);
    ASSERT_EQ(B.size(), 708u + 4 * 256 + 2 * 36);
    EXPECT_EQ(TextAt(B, 1732), "yes");
    EXPECT_EQ(TextAt(B, 1768), "no");
    EXPECT_EQ(Str(MsgP->GetMcrStr(0)), "yes");
    EXPECT_EQ(Str(MsgP->GetMcrStr(1)), "no");
    EXPECT_EQ(Str(MsgP->GetReceiverStr(4)), "e");
    EXPECT_EQ(Str(MsgP->GetReceiverStr(1)), "b");
}

TEST(CQmfInterfaceMsg, ContentsRefuseLaterReceiversAndResponses)
{
    TQmfRef<CQmfInterfaceMsg> MsgP = NewMsg();
    ASSERT_EQ(MsgP->SetContents("data", 4), 0u);
    // The first receiver has its slot in the head, so it is still taken.
    ASSERT_EQ(MsgP->AddReceiver("first", 1), 0u);
    const Bytes Before = Used(*MsgP);
    // A second receiver would need a slot where the contents now begin, so it is refused instead
    // of moving them. AddMcr is refused for the same reason.
    EXPECT_EQ(MsgP->AddReceiver("second", 1), kFail);
    EXPECT_EQ(MsgP->AddMcr("yes"), kFail);
    // With false the caller does not allow the contents to move. The same call with true is tested
    // next.
    EXPECT_EQ(MsgP->SetMcrCount(2, false), kFail);
    // There is no response slot to update, because the additions above were refused.
    EXPECT_EQ(MsgP->UpdateMcr("yes", 0), kFail);
    EXPECT_EQ(Used(*MsgP), Before);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(MsgP->GetContents()), 4), "data");
}

TEST(CQmfInterfaceMsg, SetMcrCountMovesTheContentsBehindTheSlotsWhenAllowed)
{
    TQmfRef<CQmfInterfaceMsg> MsgP = NewMsg();
    ASSERT_EQ(MsgP->AddMcr("keep"), 0u);
    ASSERT_EQ(MsgP->SetContents("payload", 7), 0u);
    // The steps run on one message, each from the state the last one left. 40 slots need 708 +
    // 1440 + 7 = 2155 bytes, more than the first 1024, so the buffer also has to grow while the
    // contents are moved.
    const struct
    {
        uint32_t Count;
        size_t ContentOff;
    } Steps[] = {{3, 708 + 3 * 36}, {1, 708 + 36}, {40, 708 + 40 * 36}, {0, 708}};
    for (const auto& S : Steps) {
        SCOPED_TRACE(S.Count);
        ASSERT_EQ(MsgP->SetMcrCount(S.Count, true), 0u);
        const Bytes B = Used(*MsgP);
        ASSERT_EQ(B.size(), S.ContentOff + 7);
        EXPECT_EQ(std::string(B.begin() + S.ContentOff, B.end()), "payload");
        EXPECT_EQ(MsgP->GetMcrCnt(), S.Count);
        if (S.Count > 0) {
            EXPECT_EQ(Str(MsgP->GetMcrStr(0)), "keep");
        }
        // Slots gained must be cleared. With one slot the contents lay at 744, which is where slot
        // 1 begins once there are 40, so "payload" would otherwise turn up as its text.
        for (uint32_t i = 1; i < S.Count; ++i)
            EXPECT_EQ(Str(MsgP->GetMcrStr(i)), "") << i;
    }
}

TEST(CQmfInterfaceMsg, SetMcrCountWithoutContentsGivesEmptySlots)
{
    TQmfRef<CQmfInterfaceMsg> MsgP = NewMsg();
    ASSERT_EQ(MsgP->SetMcrCount(2, false), 0u);
    EXPECT_EQ(MsgP->GetOda()->Used(), 708u + 72);
    // Slots made by count can be filled in any order, and slot 0 stays empty here.
    ASSERT_EQ(MsgP->UpdateMcr("second", 1), 0u);
    EXPECT_EQ(Str(MsgP->GetMcrStr(0)), "");
    EXPECT_EQ(Str(MsgP->GetMcrStr(1)), "second");
    EXPECT_EQ(MsgP->GetMcrStr(2), nullptr);
    EXPECT_EQ(MsgP->UpdateMcr("third", 2), kFail);
}

TEST(CQmfInterfaceMsg, SetAndClearContents)
{
    TQmfRef<CQmfInterfaceMsg> MsgP = NewMsg();
    ASSERT_EQ(MsgP->AddReceiver("to", 1), 0u);
    MsgP->SetContentType(4);
    // More than the first buffer holds, so SetContents must grow it and carry the receiver over.
    const Bytes Big(5000, 0x5A);
    ASSERT_EQ(MsgP->SetContents(Big.data(), uint32_t(Big.size())), 0u);
    EXPECT_EQ(MsgP->GetOda()->Used(), 708u + 5000);
    EXPECT_EQ(Bytes(MsgP->GetContents(), MsgP->GetContents() + MsgP->GetContentLen()), Big);
    EXPECT_EQ(Str(MsgP->GetReceiverStr(0)), "to");
    ASSERT_EQ(MsgP->SetContents("ab", 2), 0u);
    // The new contents replace the old ones and the used size shrinks with them: 708 + 2.
    EXPECT_EQ(MsgP->GetOda()->Used(), 710u);
    // Replacing the contents leaves their type alone; only ClearContents resets it.
    EXPECT_EQ(MsgP->GetContentType(), 4u);
    // A null pointer with a length above zero is refused.
    EXPECT_EQ(MsgP->SetContents(nullptr, 3), kFail);
    MsgP->ClearContents();
    EXPECT_EQ(MsgP->GetContentLen(), 0u);
    EXPECT_EQ(MsgP->GetContentType(), 0u);
    EXPECT_EQ(MsgP->GetContents(), nullptr);
    EXPECT_EQ(MsgP->GetOda()->Used(), 708u);
    // A second receiver is possible again only because the contents are gone.
    EXPECT_EQ(MsgP->AddReceiver("again", 1), 0u);
}

TEST(CQmfInterfaceMsg, ABufferThatCannotGrowIsRefusedAndTheMessageKept)
{
    // The pool must not give out a buffer above 2048 bytes. The three calls below need 708 + 3000,
    // 708 + 3600 + 5 and 4096 bytes, so each fails for lack of room.
    TQmfRef<CQmfPool> PoolP = QmfCreateMallocPool(2048);
    TQmfRef<CQmfInterfaceMsg> MsgP = NewMsg(PoolP);
    ASSERT_EQ(MsgP->SetContents("small", 5), 0u);
    const Bytes Before = Used(*MsgP);
    const Bytes Big(3000, 1);
    EXPECT_EQ(MsgP->SetContents(Big.data(), uint32_t(Big.size())), kFail);
    EXPECT_EQ(MsgP->SetMcrCount(100, true), kFail);
    EXPECT_EQ(MsgP->ResizeOda(4096), kFail);
    // The larger buffer has to be obtained before the message is touched, otherwise a failed call
    // would leave it half changed.
    EXPECT_EQ(Used(*MsgP), Before);
}

// A received buffer holding exactly the bytes B.
TQmfRef<CQmfAdjSegOda> Received(const Bytes& B)
{
    // The capacity is the exact length of B, so the length checks get no spare bytes to hide an
    // error.
    TQmfRef<CQmfAdjSegOda> OdaP = new CQmfAdjSegOda(uint32_t(B.size()), nullptr);
    std::memcpy(OdaP->DataP(), B.data(), B.size());
    return OdaP;
}

// The layout is 708 bytes of head with r0, r1 at 708, m0 at 964 and the contents at 1000, 1003
// bytes in total. The tests below use these offsets.
TQmfRef<CQmfInterfaceMsg> FullMsg()
{
    TQmfRef<CQmfInterfaceMsg> MsgP = NewMsg();
    EXPECT_EQ(MsgP->SetSubject("hi"), 0u);
    EXPECT_EQ(MsgP->AddReceiver("r0", 1), 0u);
    EXPECT_EQ(MsgP->AddReceiver("r1", 2), 0u);
    EXPECT_EQ(MsgP->AddMcr("m0"), 0u);
    EXPECT_EQ(MsgP->SetContents("xyz", 3), 0u);
    return MsgP;
}

TEST(CQmfInterfaceMsg, AReceivedBufferIsTakenAsItIsOrCopied)
{
    const Bytes B = Used(*FullMsg());
    TQmfRef<CQmfAdjSegOda> OdaP = Received(B);
    TQmfRef<CQmfInterfaceMsg> TakenP = new CQmfInterfaceMsg(nullptr, OdaP, false);
    // Without copying, the message works on the very buffer it was given.
    EXPECT_EQ(TakenP->GetOda(), OdaP.Get());
    TQmfRef<CQmfInterfaceMsg> CopiedP = new CQmfInterfaceMsg(nullptr, OdaP, true);
    ASSERT_NE(CopiedP->GetOda(), nullptr);
    EXPECT_NE(CopiedP->GetOda(), OdaP.Get());
    // The copy goes into a buffer of the usual first size, although 1003 bytes would do.
    EXPECT_EQ(CopiedP->GetOda()->Capacity(), 1024u);
    for (CQmfInterfaceMsg* MsgP : {TakenP.Get(), CopiedP.Get()}) {
        EXPECT_EQ(Used(*MsgP), B);
        EXPECT_EQ(Str(MsgP->GetReceiverStr(1)), "r1");
        EXPECT_EQ(Str(MsgP->GetMcrStr(0)), "m0");
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(MsgP->GetContents()), 3), "xyz");
    }
    // Writing to the message that shares the received buffer shows that the copy does not depend
    // on it.
    ASSERT_EQ(TakenP->SetSubject("changed"), 0u);
    EXPECT_STREQ(CopiedP->GetSubject(), "hi");
}

TEST(CQmfInterfaceMsg, AReceivedBufferShorterThanItsCountsIsNotKept)
{
    const Bytes Whole = Used(*FullMsg());
    // The first three lengths end inside the 708-byte head. The last one has a complete head, but
    // its counts ask for one byte more than there is.
    for (size_t Len : {size_t(1), size_t(100), size_t(707), Whole.size() - 1}) {
        SCOPED_TRACE(Len);
        for (bool Copy : {false, true}) {
            TQmfRef<CQmfInterfaceMsg> MsgP = new CQmfInterfaceMsg(
                nullptr, Received(Bytes(Whole.begin(), Whole.begin() + Len)), Copy);
            // The constructor cannot return a code, so a refused buffer shows as a message without
            // one. Its getters then give null, 0 or an empty subject, and its setters fail.
            EXPECT_EQ(MsgP->GetOda(), nullptr);
            EXPECT_EQ(MsgP->GetReceiverCnt(), 0u);
            EXPECT_EQ(MsgP->GetContents(), nullptr);
            EXPECT_STREQ(MsgP->GetSubject(), "");
            EXPECT_EQ(MsgP->SetSubject("x"), kFail);
            EXPECT_EQ(MsgP->AddReceiver("x", 1), kFail);
            EXPECT_EQ(MsgP->SetContents("x", 1), kFail);
        }
    }
    // Counts that announce more than any buffer holds.
    Bytes Huge = Whole;
    // Sets the receiver count, the response count and the content type to 0xFFFFFFFF. Summed in 32
    // bits, the size would wrap to 452 - 256 - 36 + 3 = 163 and seem to fit the 1003 bytes, so the
    // check has to work without wrapping.
    std::memset(Huge.data() + 16, 0xFF, 12);
    EXPECT_EQ(
        TQmfRef<CQmfInterfaceMsg>(new CQmfInterfaceMsg(nullptr, Received(Huge), false))->GetOda(),
        nullptr);
    // Refused by a message that has a buffer, which keeps it.
    TQmfRef<CQmfInterfaceMsg> MsgP = FullMsg();
    const Bytes Before = Used(*MsgP);
    EXPECT_EQ(MsgP->SetOda(Received(Huge)), kFail);
    EXPECT_EQ(MsgP->CopyOda(Received(Bytes(Whole.begin(), Whole.end() - 1))), kFail);
    EXPECT_EQ(MsgP->SetOda(nullptr), kFail);
    EXPECT_EQ(Used(*MsgP), Before);
}

TEST(CQmfInterfaceMsg, UnterminatedReceivedTextsAreCutToTheirFields)
{
    Bytes B = Used(*FullMsg());
    // Offset and size of the subject, the sender, r0, r1 and m0 in the layout of FullMsg. Filling
    // the full size leaves no NUL in the field.
    const size_t Fields[][2] = {{32, 128}, {200, 252}, {456, 252}, {712, 252}, {964, 36}};
    for (const auto& F : Fields)
        std::memset(B.data() + F[0], 'w', F[1]);
    B[192] = 200; // a program string length beyond its field
    TQmfRef<CQmfInterfaceMsg> MsgP = new CQmfInterfaceMsg(nullptr, Received(B), false);
    ASSERT_NE(MsgP->GetOda(), nullptr);
    // The buffer is accepted, but the last byte of the field gives way to the NUL, so 127 of the
    // 128 characters are seen. The other texts lose one byte in the same way.
    EXPECT_EQ(Str(MsgP->GetSubject()), std::string(127, 'w'));
    EXPECT_EQ(Str(MsgP->GetSenderStr()), std::string(251, 'w'));
    EXPECT_EQ(Str(MsgP->GetReceiverStr(0)), std::string(251, 'w'));
    EXPECT_EQ(Str(MsgP->GetReceiverStr(1)), std::string(251, 'w'));
    EXPECT_EQ(Str(MsgP->GetMcrStr(0)), std::string(35, 'w'));
    // The length of 200 is cut to the 32 bytes of the field, one more than SetProgramStr itself
    // would accept.
    EXPECT_EQ(MsgP->GetProgramLen(), 32u);
}

TEST(CQmfInterfaceMsg, ResizeKeepsTheMessageAndCleanupDropsTheBuffer)
{
    TQmfRef<CQmfInterfaceMsg> MsgP = FullMsg();
    const Bytes Before = Used(*MsgP);
    // A buffer may shrink down to the bytes in use but not below them, so resizing cannot cut the
    // contents.
    EXPECT_EQ(MsgP->ResizeOda(uint32_t(Before.size() - 1)), kFail);
    ASSERT_EQ(MsgP->ResizeOda(uint32_t(Before.size())), 0u);
    EXPECT_EQ(MsgP->GetOda()->Capacity(), Before.size());
    EXPECT_EQ(Used(*MsgP), Before);
    ASSERT_EQ(MsgP->ResizeOda(8192), 0u);
    EXPECT_EQ(MsgP->GetOda()->Capacity(), 8192u);
    EXPECT_EQ(Used(*MsgP), Before);

    MsgP->Cleanup();
    EXPECT_EQ(MsgP->GetOda(), nullptr);
    EXPECT_EQ(MsgP->GetMcrCnt(), 0u);
    EXPECT_EQ(MsgP->GetMcrStr(0), nullptr);
    EXPECT_EQ(MsgP->AddMcr("x"), kFail);
    // There is no buffer to resize after Cleanup, and ResizeOda does not create one.
    EXPECT_EQ(MsgP->ResizeOda(4096), kFail);
    // Giving the message a new buffer makes the same object usable again.
    ASSERT_EQ(MsgP->CopyOda(Received(Before)), 0u);
    EXPECT_EQ(Used(*MsgP), Before);
}

} // namespace
