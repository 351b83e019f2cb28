// The public update, message and list classes over native ones: the type and value of every kind
// of update, reads of the wrong type, copies that outlive the native data, and disposal.
#include "Interface/CSdiLogMsgList.h"
#include "Interface/CSdiUpdateList.h"
#include "Tavrin/GeneralException.h"
#include "Tavrin/PlatformExceptions.h"
#include "Tavrin/SdiUpdateList.h"
#include "sdi/support/SdiRaised.h"
#include "support/FacadeRaised.h"
#include "support/PduTestData.h"
#include "support/WireBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace Tavrin::QuillmorDotNet;

namespace {

// Compared word for word with what the typed accessors raise. Type() itself raises a different
// text for a kind it does not know.
constexpr const char* WrongType =
    "Querying for the wrong type; Use Type() to determine SdiUpdate's type.";

const uint8_t Three[] = {1, 2, 3};

// One row per native update. Wrong lists the reads that are tried, which need not be every other
// type: the row for empty data tries String alone.
struct KindCase
{
    CSdiUpdate Native;
    std::string Value; // as SdiTest::UpdateValue writes it
    // The accessors that read another type, which must raise.
    std::vector<std::function<void(const SdiUpdate&)>> Wrong;
};

// The accessors are wrapped as functions so that a row can name the ones that must fail. Their
// results are thrown away, as only the exception counts.
TEST(SdiUpdate, EveryKindHasItsTypeAndRaisesForTheOthers)
{
    const auto Bool = [](const SdiUpdate& U) { U.Bool(); };
    const auto Double = [](const SdiUpdate& U) { U.Double(); };
    const auto Int = [](const SdiUpdate& U) { U.Int(); };
    const auto String = [](const SdiUpdate& U) { U.String(); };
    const auto Data = [](const SdiUpdate& U) { U.Data(); };
    // UpdateValue writes the type and then the value, with bytes in hex, so Three gives "010203"
    // and empty data leaves nothing after the space.
    const KindCase Cases[] = {
        {CSdiUpdate::OfDouble(1, 2, -0.5), "TypeDouble -0.5", {Bool, Int, String, Data}},
        {CSdiUpdate::OfSigned(1, 2, -7), "TypeInt -7", {Bool, Double, String, Data}},
        {CSdiUpdate::OfBool(1, 2, true), "TypeBool true", {Double, Int, String, Data}},
        {CSdiUpdate::OfString(1, 2, "text"), "TypeString text", {Bool, Double, Int, Data}},
        {CSdiUpdate::OfBytes(1, 2, Three, 3), "TypeData 010203", {Bool, Double, Int, String}},
        {CSdiUpdate::OfBytes(1, 2, nullptr, 0), "TypeData ", {String}},
    };
    for (const KindCase& C : Cases) {
        const SdiUpdate Update(C.Native);
        EXPECT_EQ(SdiTest::UpdateValue(Update), C.Value);
        EXPECT_EQ(Update.PageNum(), 1);
        EXPECT_EQ(Update.FieldNum(), 2);
        for (const auto& Read : C.Wrong)
            EXPECT_EQ(QmTest::Raised<WrongValueTypeException>([&] { Read(Update); }).Message(),
                      WrongType)
                << C.Value;
    }
}

// Making the public update succeeds; the unsupported kind shows only when it is read. Int refuses
// it by kind and not by size, since the value 5 would fit.
TEST(SdiUpdate, AnUnsignedValueHasNoPublicType)
{
    const SdiUpdate Update(CSdiUpdate::OfUnsigned(0xFFFFFFFF, 0x80000000, 5));
    EXPECT_EQ(QmTest::Raised<WrongValueTypeException>([&] { Update.Type(); }).Message(),
              "Internal error; Unsupported Type");
    EXPECT_EQ(QmTest::Raised<WrongValueTypeException>([&] { Update.Int(); }).Message(), WrongType)
        << "Int takes signed values only";
    // With sign extension 0xFFFFFFFF would come out as -1.
    EXPECT_EQ(Update.PageNum(), 4294967295) << "widened without sign";
    EXPECT_EQ(Update.FieldNum(), 2147483648);
}

// The sources are changed after the updates are made, so the old values can only come from copies.
TEST(SdiUpdate, CopiesItsValueAndRefusesEverythingOnceDisposed)
{
    char Text[] = "before";
    uint8_t Bytes[] = {9, 8};
    SdiUpdate StringUpdate(CSdiUpdate::OfString(1, 1, Text));
    SdiUpdate BytesUpdate(CSdiUpdate::OfBytes(1, 2, Bytes, 2));
    // Both texts have six characters, so the new one and its zero fill the seven bytes of Text
    // exactly.
    std::strcpy(Text, "after!");
    Bytes[0] = 0;
    EXPECT_EQ(StringUpdate.String(), "before");
    EXPECT_EQ(BytesUpdate.Data(), (std::vector<uint8_t>{9, 8}));
    StringUpdate.Dispose();
    // A second Dispose must do nothing and raise nothing.
    StringUpdate.Dispose();
    // Bool is the wrong type for this update, yet the disposal is what gets reported: that check
    // comes before the one for the type.
    for (const auto& Read : std::vector<std::function<void()>>{
             [&] { StringUpdate.Type(); }, [&] { StringUpdate.PageNum(); },
             [&] { StringUpdate.String(); }, [&] { StringUpdate.Bool(); }})
        EXPECT_EQ(QmTest::Raised<ObjectDisposedException>(Read).ObjectName(),
                  "Tavrin.QuillmorDotNet.SdiUpdate");

    // The arguments own their update through the unique_ptr, so disposing them ends the update as
    // well.
    SdiClient::UpdateListEventArgs Args(std::make_unique<SdiUpdate>(CSdiUpdate::OfSigned(1, 1, 1)));
    Args.Dispose();
    EXPECT_THROW(Args.Update().Int(), ObjectDisposedException) << "disposing the arguments";
}

TEST(SdiUpdateList, HandsOutCopiesOfTheNativeUpdates)
{
    QmTest::CWire W;
    // Three 32-bit words make a head of 12 bytes, followed by two fields of 8 bytes each: number,
    // type and a 16-bit value. 12 + 2 * 8 = 28 is where "hi" starts, and the second field holds
    // that offset, counted from the start of the data.
    W.U32(1).U32(3).U32(2).U32(1).U16(0x4000).U16(0).U32(2).U16(0x6000).U16(28).Raw("hi", 3);
    TQmfRef<CSdiUpdateList> NativeP(new CSdiUpdateList(QmTest::Segment(W), 41));
    SdiUpdateList List(NativeP);
    EXPECT_EQ(List.FieldCount(), 2) << "decoded when made";
    EXPECT_EQ(List.SequenceNumber(), 41);
    // NextUpdate hands over a new object each time. The temporary lives until the end of the full
    // expression, long enough for UpdateValue to read it.
    EXPECT_EQ(SdiTest::UpdateValue(*List.NextUpdate()), "TypeBool false");
    EXPECT_EQ(List.NextUpdate()->String(), "hi");
    // The end of the list is a null pointer and not an exception; Rewind starts again at the first
    // field.
    EXPECT_EQ(List.NextUpdate(), nullptr);
    List.Rewind();
    EXPECT_EQ(List.NextUpdate()->FieldNum(), 1);
    List.Dispose();
    EXPECT_EQ(QmTest::Raised<ObjectDisposedException>([&] { List.NextUpdate(); }).ObjectName(),
              "Tavrin.QuillmorDotNet.SdiUpdateList");
    QmTest::ExpectArgumentError([] { SdiUpdateList L(nullptr); }, false, "updateList",
                                "updateList cannot be null.");
}

TEST(SdiLogMsgList, HandsOutCopiesOfTheNativeMessages)
{
    QmTest::CWire W;
    // The head takes 4 bytes and the file block 8, so the record starts at 12; with its 28 bytes
    // the text lies at 40, the offset given in the record. The high bits set in the last subject
    // and in the byte 0x80 tell widening without sign from widening with it.
    W.U16(0)
        .U16(1)
        .U32(8)
        .U32(1)
        .U32(10)
        .U32(11)
        .U32(1)
        .U32(2)
        .U32(3)
        .U32(0x80000000)
        .U8(0x80)
        .U8(0x7F)
        .U16(40)
        .Raw("log", 4);
    TQmfRef<CSdiLogMsgList> NativeP(new CSdiLogMsgList(QmTest::Segment(W)));
    SdiLogMsgList List(NativeP);
    std::unique_ptr<SdiLogMsg> MsgP = List.NextLogMsg();
    ASSERT_NE(MsgP, nullptr);
    EXPECT_EQ(List.NextLogMsg(), nullptr);
    // Both references to the native list, the test's own and the one in List, are let go before
    // the message is read, so a message that pointed into the native data would show here.
    NativeP = nullptr;
    List.Dispose();
    EXPECT_EQ(MsgP->FileNum(), 8) << "the copy outlives its list";
    EXPECT_EQ(MsgP->Timestamp(), 10);
    EXPECT_EQ(MsgP->SeqN(), 11);
    EXPECT_EQ(MsgP->Subject(3), 2147483648) << "widened without sign";
    EXPECT_EQ(MsgP->Timebase(), -128) << "a signed 8-bit number";
    EXPECT_EQ(MsgP->Level(), 127);
    EXPECT_EQ(MsgP->Message(), "log");
    EXPECT_EQ(QmTest::Raised<ObjectDisposedException>([&] { List.Rewind(); }).ObjectName(),
              "Tavrin.QuillmorDotNet.SdiLogMsgList");
    // The message list names its argument updateList too, and the name is compared as it stands.
    QmTest::ExpectArgumentError([] { SdiLogMsgList L(nullptr); }, false, "updateList",
                                "updateList cannot be null.");
}

} // namespace
