// Every provisioning record's layout and byte order as the interface gives them: each field's
// offset and width, and which bytes travel converted to network order, checked byte by byte on
// an encoded image; decoding converts back and refuses a short record.
#include "Interface/DpiRecords.h"
#include "support/WireBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

using QmTest::Bytes;
using QmTest::SameBytes;

// A run of Width bytes, converted in elements of Swap bytes (0: carried as it is).
struct Run
{
    // Has to be above 0, because Converted moves forward by this amount and would otherwise never
    // leave the field.
    uint32_t Width;
    // Has to divide Width, or the last reversal in Converted would reach into the bytes after the
    // run.
    uint32_t Swap;
};
// A field's runs, repeated until they fill the field.
using Pattern = std::vector<Run>;
// One run covers arrays too, since it repeats: IsAddr is 64 bytes wide and is converted as 16
// separate words.
const Pattern Net32{{4, 4}};
const Pattern Net16{{2, 2}};
// A single byte, so that it fills a field of any width, such as the 3 reserved bytes of DpiDevice.
// It says only that the bytes do not change, which is true of text and of little-endian numbers
// alike.
const Pattern Plain{{1, 0}};
// Nested records.
const Pattern ScanZod{{2, 2}, {2, 2}};
// One DpiScanFreq of 8 bytes: the frequency is converted, and the flags, the collapse byte and the
// 2 reserved bytes are not. ScanFreq in DpiScanGroup is 128 bytes, so the pattern runs 16 times.
const Pattern ScanFreq{{4, 4}, {4, 0}};

// Sets what the compiler made of a field beside what the interface asks for. The actual values
// come from offsetof and sizeof, the others are literals, and the two may differ only if the
// record's declaration has changed.
struct FieldRow
{
    const char* Name;
    size_t ActualOffset;
    size_t ActualWidth;
    uint32_t Offset;
    uint32_t Width;
    // The patterns' total width has to divide the field's width, or the last round would convert
    // bytes of the next field.
    Pattern Wire;
};

// Holds one record type without naming it: the two function pointers hide the type, so that a
// single loop can test records of every size.
struct RecordRow
{
    const char* Name;
    size_t ActualSize;
    uint32_t Size;
    std::vector<FieldRow> Fields;
    // Encodes, or decodes (false when refused), the record image in place.
    void (*Encode)(uint8_t*);
    // The second argument is the length claimed for the record, which may differ from the size of
    // the image.
    bool (*Decode)(uint8_t*, uint32_t);
};

// The bytes are copied into a real record and back, because a plain byte buffer promises neither
// the type nor its alignment. The size of the buffer has to be at least that of the record.
template <typename R> void EncodeImage(uint8_t* P)
{
    R Rec;
    std::memcpy(&Rec, P, sizeof Rec);
    Rec.Encode();
    std::memcpy(P, &Rec, sizeof Rec);
}

template <typename R> bool DecodeImage(uint8_t* P, uint32_t Len)
{
    R Rec;
    std::memcpy(&Rec, P, sizeof Rec);
    // Only the claimed length varies; the record itself is complete. A test can therefore claim
    // one byte too few or ten too many without anything being read outside the image.
    const bool Ok = Rec.Decode(Len);
    // Copied back after a refusal too, so that the caller can check that a refused record was not
    // converted halfway.
    std::memcpy(P, &Rec, sizeof Rec);
    return Ok;
}

// Takes the name, offset and width from the declaration, so a renamed or removed field fails to
// compile. The literal numbers stay independent of it.
#define FIELD(R, Field, Offset, Width, Wire)                                                       \
    FieldRow                                                                                       \
    {                                                                                              \
#Field, offsetof(R, Field), sizeof(R::Field), Offset, Width, Wire                          \
    }
// The record's name is taken from the argument as written, which is why DpiDevice is spelled out
// here although its fields use the short alias. The fields come as the variable arguments, since
// their number differs.
#define RECORD(R, Size, ...)                                                                       \
    RecordRow                                                                                      \
    {                                                                                              \
#R, sizeof(R), Size, {__VA_ARGS__ }, &EncodeImage < R>, &DecodeImage < R>                  \
    }

// The records' tables, field by field.
const std::vector<RecordRow>& Records()
{
    using D = DpiDevice;
    // Fields are listed in order of offset and without gaps, as the layout test requires, reserved
    // bytes included. Equal names do not mean equal conversion: Hix is converted in DpiDevice and
    // left alone in DpiGroup. The records have no padding: DpiMonitorDev has words starting at
    // offset 211 and a size of 851, neither a multiple of 4. Nested records have rows of their own
    // besides their place in the outer one.
    static const std::vector<RecordRow> All = {
        RECORD(DpiDevice, 276, FIELD(D, ServerWord, 0, 4, Net32), FIELD(D, DeviceId, 4, 4, Net32),
               FIELD(D, FirstName, 8, 16, Plain), FIELD(D, LastName, 24, 16, Plain),
               FIELD(D, SerialNum, 40, 20, Plain), FIELD(D, DisplayLine1, 60, 26, Plain),
               FIELD(D, DisplayLine2, 86, 26, Plain), FIELD(D, Hix, 112, 4, Net32),
               FIELD(D, ScanGroup, 116, 4, Net32), FIELD(D, ModelId, 120, 4, Net32),
               FIELD(D, AcctKey, 124, 4, Net32), FIELD(D, Spare1, 128, 4, Net32),
               FIELD(D, Spare2, 132, 4, Net32), FIELD(D, Flags, 136, 4, Net32),
               FIELD(D, ServicePlan, 140, 4, Net32), FIELD(D, IsAddr, 144, 64, Net32),
               FIELD(D, CmiAppId, 208, 4, Net32), FIELD(D, CanGroupId, 212, 4, Net32),
               FIELD(D, OtaPrgPw, 216, 10, Plain), FIELD(D, OtaRelPw, 226, 10, Plain),
               FIELD(D, MaxIbLen, 236, 2, Net16), FIELD(D, Mode, 238, 1, Plain),
               FIELD(D, State, 239, 1, Plain), FIELD(D, N, 240, 1, Plain),
               FIELD(D, Priority, 241, 1, Plain), FIELD(D, OtapState, 242, 1, Plain),
               FIELD(D, EbRl, 243, 1, Plain), FIELD(D, CanMsgSif, 244, 4, Net32),
               FIELD(D, OtapDeadline, 248, 4, Net32), FIELD(D, ShDataSif, 252, 4, Net32),
               FIELD(D, Msn_Fwd, 256, 4, Net32), FIELD(D, Msn_Rev, 260, 4, Net32),
               FIELD(D, RxpDevParam1, 264, 4, Plain), FIELD(D, RxpDevParam2, 268, 4, Plain),
               FIELD(D, RxpDevFlags, 272, 1, Plain), FIELD(D, Reserved, 273, 3, Plain)),
        RECORD(DpiAccount, 104, FIELD(DpiAccount, ServerWord, 0, 4, Net32),
               FIELD(DpiAccount, AccountId, 4, 4, Net32), FIELD(DpiAccount, Name, 8, 32, Plain),
               FIELD(DpiAccount, Password, 40, 32, Plain), FIELD(DpiAccount, Owner, 72, 32, Plain)),
        RECORD(DpiHix, 40, FIELD(DpiHix, ServerWord, 0, 4, Net32),
               FIELD(DpiHix, HixId, 4, 4, Net32), FIELD(DpiHix, Name, 8, 24, Plain),
               FIELD(DpiHix, Enabled, 32, 1, Plain), FIELD(DpiHix, Reserved, 33, 7, Plain)),
        RECORD(DpiScanGroup, 192, FIELD(DpiScanGroup, ServerWord, 0, 4, Net32),
               FIELD(DpiScanGroup, ScanGroupId, 4, 4, Net32),
               FIELD(DpiScanGroup, Name, 8, 24, Plain), FIELD(DpiScanGroup, Zod, 32, 32, ScanZod),
               FIELD(DpiScanGroup, ScanFreq, 64, 128, ScanFreq)),
        RECORD(DpiAlias, 84, FIELD(DpiAlias, ServerWord, 0, 4, Net32),
               FIELD(DpiAlias, IdKey, 4, 4, Net32), FIELD(DpiAlias, Type, 8, 1, Plain),
               FIELD(DpiAlias, AliasId, 9, 65, Plain), FIELD(DpiAlias, Primary, 74, 1, Plain),
               FIELD(DpiAlias, SecurityFlags, 75, 4, Plain),
               FIELD(DpiAlias, Reserved, 79, 5, Plain)),
        RECORD(DpiServicePlan, 544, FIELD(DpiServicePlan, ServerWord, 0, 4, Net32),
               FIELD(DpiServicePlan, ServicePlanId, 4, 4, Net32),
               FIELD(DpiServicePlan, Name, 8, 24, Plain),
               FIELD(DpiServicePlan, Regions, 32, 512, Net32)),
        RECORD(DpiRegion, 40, FIELD(DpiRegion, ServerWord, 0, 4, Net32),
               FIELD(DpiRegion, RegionId, 4, 4, Net32), FIELD(DpiRegion, Name, 8, 24, Plain),
               FIELD(DpiRegion, ServiceLevel, 32, 2, Net16),
               FIELD(DpiRegion, Reserved, 34, 6, Plain)),
        RECORD(DpiCanGroup, 12836, FIELD(DpiCanGroup, ServerWord, 0, 4, Net32),
               FIELD(DpiCanGroup, CanGroupId, 4, 4, Net32), FIELD(DpiCanGroup, Name, 8, 20, Plain),
               FIELD(DpiCanGroup, Flags, 28, 1, Plain), FIELD(DpiCanGroup, McrMsg, 29, 512, Plain),
               FIELD(DpiCanGroup, CanAdr, 541, 4096, Plain),
               FIELD(DpiCanGroup, CanMsg, 4637, 8192, Plain),
               FIELD(DpiCanGroup, Reserved, 12829, 7, Plain)),
        RECORD(DpiStatusGroup, 268, FIELD(DpiStatusGroup, ServerWord, 0, 4, Net32),
               FIELD(DpiStatusGroup, StatusGroupId, 4, 4, Net32),
               FIELD(DpiStatusGroup, StatusMsg, 8, 256, Plain),
               FIELD(DpiStatusGroup, Reserved, 264, 4, Plain)),
        RECORD(DpiGroupCustomRsps, 268, FIELD(DpiGroupCustomRsps, ServerWord, 0, 4, Net32),
               FIELD(DpiGroupCustomRsps, GroupCustomRspsId, 4, 4, Net32),
               FIELD(DpiGroupCustomRsps, ResponseMsg, 8, 256, Plain),
               FIELD(DpiGroupCustomRsps, Reserved, 264, 4, Plain)),
        RECORD(DpiEncKey, 24, FIELD(DpiEncKey, ServerWord, 0, 4, Net32),
               FIELD(DpiEncKey, KeyIndex, 4, 1, Plain), FIELD(DpiEncKey, Reserved, 5, 3, Plain),
               FIELD(DpiEncKey, KeyValue, 8, 16, Plain)),
        RECORD(DpiGroup, 60, FIELD(DpiGroup, ServerWord, 0, 4, Net32),
               FIELD(DpiGroup, ISAddr, 4, 4, Net32), FIELD(DpiGroup, Flags, 8, 4, Plain),
               FIELD(DpiGroup, Name, 12, 32, Plain), FIELD(DpiGroup, Hix, 44, 4, Plain),
               FIELD(DpiGroup, AccountID, 48, 4, Plain), FIELD(DpiGroup, SvcPlan, 52, 4, Plain),
               FIELD(DpiGroup, KeyIndex, 56, 1, Plain), FIELD(DpiGroup, Reserved, 57, 3, Plain)),
        RECORD(DpiDevEncryption, 56, FIELD(DpiDevEncryption, ServerWord, 0, 4, Net32),
               FIELD(DpiDevEncryption, PAddr, 4, 4, Net32),
               FIELD(DpiDevEncryption, ReKeyInterval, 8, 4, Net32),
               FIELD(DpiDevEncryption, PersonalKeyValue, 12, 16, Plain),
               FIELD(DpiDevEncryption, GroupKeys, 28, 16, Plain),
               FIELD(DpiDevEncryption, OtarState, 44, 4, Net32),
               FIELD(DpiDevEncryption, OtarDeadline, 48, 4, Net32),
               FIELD(DpiDevEncryption, Flags, 52, 4, Net32)),
        RECORD(DpiGroupList, 16, FIELD(DpiGroupList, ServerWord, 0, 4, Net32),
               FIELD(DpiGroupList, PAddr, 4, 4, Net32), FIELD(DpiGroupList, GroupID, 8, 4, Net32),
               FIELD(DpiGroupList, Flags, 12, 4, Net32)),
        RECORD(DpiMonitorDev, 851, FIELD(DpiMonitorDev, ServerWord, 0, 4, Net32),
               FIELD(DpiMonitorDev, PAddr, 4, 4, Net32), FIELD(DpiMonitorDev, Name, 8, 64, Plain),
               FIELD(DpiMonitorDev, PollingInterval, 72, 1, Plain),
               FIELD(DpiMonitorDev, Baseline, 73, 1, Plain),
               FIELD(DpiMonitorDev, CurrentSample, 74, 1, Plain),
               FIELD(DpiMonitorDev, DeltaAlarm, 75, 1, Plain),
               FIELD(DpiMonitorDev, LastActivity, 76, 4, Net32),
               FIELD(DpiMonitorDev, FailedCount, 80, 1, Plain),
               FIELD(DpiMonitorDev, Reserved, 81, 1, Plain),
               FIELD(DpiMonitorDev, NumBadSamples, 82, 1, Plain),
               FIELD(DpiMonitorDev, Samples, 83, 128, Plain),
               FIELD(DpiMonitorDev, SampleTimes, 211, 512, Net32),
               FIELD(DpiMonitorDev, Averages, 723, 128, Plain)),
        RECORD(DpiAlarmRelayDev, 4168, FIELD(DpiAlarmRelayDev, ServerWord, 0, 4, Net32),
               FIELD(DpiAlarmRelayDev, AlarmKey, 4, 4, Net32),
               FIELD(DpiAlarmRelayDev, Name, 8, 64, Plain),
               FIELD(DpiAlarmRelayDev, AlarmAddr, 72, 3840, Plain),
               FIELD(DpiAlarmRelayDev, Message, 3912, 256, Plain)),
        RECORD(DpiU32Key, 4, FIELD(DpiU32Key, Key, 0, 4, Net32)),
        RECORD(DpiU32AndNameKey, 36, FIELD(DpiU32AndNameKey, Key, 0, 4, Net32),
               FIELD(DpiU32AndNameKey, Name, 4, 32, Plain)),
        RECORD(DpiScanZod, 4, FIELD(DpiScanZod, Spid, 0, 2, Net16),
               FIELD(DpiScanZod, Zone, 2, 2, Net16)),
        RECORD(DpiScanFreq, 8, FIELD(DpiScanFreq, Freq, 0, 4, Net32),
               FIELD(DpiScanFreq, Flags, 4, 1, Plain), FIELD(DpiScanFreq, Collapse, 5, 1, Plain),
               FIELD(DpiScanFreq, Reserved, 6, 2, Plain)),
        RECORD(CanMsgType, 256, FIELD(CanMsgType, Flag, 0, 1, Plain),
               FIELD(CanMsgType, Length, 1, 1, Plain), FIELD(CanMsgType, Data, 2, 254, Plain)),
        RECORD(DpiAlrmAdrType, 240, FIELD(DpiAlrmAdrType, AddressType, 0, 1, Plain),
               FIELD(DpiAlrmAdrType, Text, 1, 239, Plain)),
        RECORD(McrMsgType, 16, FIELD(McrMsgType, Text, 0, 16, Plain)),
        RECORD(CanAdrType, 128, FIELD(CanAdrType, Text, 0, 128, Plain)),
        RECORD(StatusMsgType, 32, FIELD(StatusMsgType, Text, 0, 32, Plain)),
        RECORD(CannedMsgType, 32, FIELD(CannedMsgType, Text, 0, 32, Plain)),
    };
    return All;
}

// A record image whose every byte differs from its neighbours.
Bytes Image(uint32_t Size)
{
    // Byte i is i * 7 + 1 modulo 256, so the image starts 1, 8, 15, 22 and neighbours always
    // differ by 7. Reversing a word or a half-word therefore always changes it, and a conversion
    // that was forgotten cannot go unnoticed.
    Bytes Out(Size);
    for (uint32_t i = 0; i < Size; ++i)
        Out[i] = uint8_t(i * 7 + 1);
    return Out;
}

// The image with the runs of every field converted, as the table says.
Bytes Converted(const RecordRow& R, const Bytes& Host)
{
    // Starts as a copy of the host image, so whatever no run converts is expected unchanged.
    Bytes Out = Host;
    // The position moves only in the innermost step, run by run, until the field is used up. Zod
    // starts at 32 and is 32 bytes wide, so its two runs of 2 bytes are taken 8 times.
    for (const FieldRow& F : R.Fields)
        for (uint32_t At = F.Offset; At < F.Offset + F.Width;)
            for (const Run& Part : F.Wire) {
                // A run that is carried as it is must skip the loop below, where a step of 0 would
                // never end. For MaxIbLen at 236 the step is 2: its bytes 117 and 124 become 124
                // and 117.
                if (Part.Swap)
                    for (uint32_t E = At; E < At + Part.Width; E += Part.Swap)
                        std::reverse(Out.begin() + E, Out.begin() + E + Part.Swap);
                // Moves on after unconverted runs too. In ScanFreq bytes 64 to 67 are reversed, 68
                // to 71 are passed over, and the next element starts at 72.
                At += Part.Width;
            }
    return Out;
}

TEST(DpiRecords, EveryFieldAtItsOffsetWithItsWidth)
{
    for (const RecordRow& R : Records()) {
        SCOPED_TRACE(R.Name);
        EXPECT_EQ(R.ActualSize, R.Size);
        // The end of the previous field, and so the offset at which the next one has to start. In
        // DpiDevice, MaxIbLen at 236 with 2 bytes puts Mode at 238.
        uint32_t Next = 0;
        for (const FieldRow& F : R.Fields) {
            SCOPED_TRACE(F.Name);
            EXPECT_EQ(F.ActualOffset, F.Offset);
            EXPECT_EQ(F.ActualWidth, F.Width);
            // Checks the table against itself: a field left out of it, or padding between two
            // fields, shows here even when every listed offset is right.
            EXPECT_EQ(F.Offset, Next) << "the fields follow each other";
            Next = F.Offset + F.Width;
        }
        // Finds what the loop cannot, a last field that is missing or padding at the end. For
        // DpiDevice the reserved bytes give 273 + 3 = 276.
        EXPECT_EQ(Next, R.Size) << "and fill the record";
    }
}

TEST(DpiRecords, EncodeConvertsExactlyTheConvertedFieldsAndDecodeTurnsThemBack)
{
    for (const RecordRow& R : Records()) {
        SCOPED_TRACE(R.Name);
        const Bytes Host = Image(R.Size);
        Bytes Rec = Host;
        R.Encode(Rec.data());
        // Converted always reverses, so this expects a little-endian host, where network order
        // differs from the order in memory.
        EXPECT_TRUE(SameBytes(Rec, Converted(R, Host)));
        // The refusal is tried while the record is still encoded. Done after the successful
        // decode, it could not show that a short record keeps its encoded bytes.
        EXPECT_FALSE(R.Decode(Rec.data(), R.Size - 1)) << "a record shorter than its type";
        EXPECT_TRUE(SameBytes(Rec, Converted(R, Host))) << "converts nothing";
        // A longer length is accepted, as when more data follows the record, and only the record's
        // own bytes are converted.
        EXPECT_TRUE(R.Decode(Rec.data(), R.Size + 10));
        // Decoding has to undo encoding exactly, including in the fields that neither of them
        // touches.
        EXPECT_TRUE(SameBytes(Rec, Host));
    }
}

TEST(DpiRecords, AddressesAndFlagsAsTheyTravel)
{
    // Zeroed first, so that no byte compared below depends on memory that was never set.
    DpiDevice Device{};
    // The word holds two things: the highest bit is a flag and the other 31 bits are the address,
    // here 5. They are converted together as one number, so the flag travels in the first byte.
    Device.IsAddr[0] = 0x80000005;
    Device.RxpDevParam1 = 0x01020304;
    Device.MaxIbLen = 0x0102;
    Device.Encode();
    const uint8_t* P = reinterpret_cast<const uint8_t*>(&Device);
    EXPECT_TRUE(SameBytes(Bytes(P + 144, P + 148), {0x80, 0, 0, 5}));
    // This field is not converted, so 0x01020304 keeps the host's order, lowest byte first. A
    // conversion added here would give 1, 2, 3, 4.
    EXPECT_TRUE(SameBytes(Bytes(P + 264, P + 268), {4, 3, 2, 1})) << "the peers' little-endian";
    EXPECT_TRUE(SameBytes(Bytes(P + 236, P + 238), {1, 2}));
    // Encoding changed the record in place, so it has to be decoded before its fields can be read
    // as numbers again.
    ASSERT_TRUE(Device.Decode(sizeof Device));
    EXPECT_EQ(Device.IsAddr[0] & 0x7FFFFFFF, 5u) << "the address";
    EXPECT_EQ(Device.IsAddr[0] & 0x80000000, 0x80000000u) << "group responses allowed";

    DpiGroup Group{};
    Group.ISAddr = 1;
    Group.Flags = 1;
    Group.Encode();
    const uint8_t* G = reinterpret_cast<const uint8_t*>(&Group);
    // Two neighbouring words with the same value, 1, travel in opposite orders: the address is
    // converted to 0, 0, 0, 1, and the flags stay 1, 0, 0, 0.
    EXPECT_TRUE(SameBytes(Bytes(G + 4, G + 12), {0, 0, 0, 1, 1, 0, 0, 0}));
}

TEST(DpiRecords, LayoutTableNamesEachFieldWithItsKind)
{
    const DpiRecordInfo& L = DpiDevice::Layout;
    EXPECT_STREQ(L.NameP, "DpiDevice");
    EXPECT_EQ(L.Size, 276u);
    // An array counts as one field, so this is also the number of rows that DpiDevice has in
    // Records(), where IsAddr with its 16 words is a single row.
    EXPECT_EQ(L.FieldCount, 36u);
    const struct
    {
        const DpiRecordInfo* RecordP;
        const char* Field;
        // Count is the number of elements, not of bytes: IsAddr has 64 / 4 = 16, ScanFreq 128 / 8
        // = 16, and a text or byte field has as many as its width.
        uint32_t Offset, Width, Count;
        // Finer than the patterns above: little-endian numbers, bytes, text and reserved fields
        // all travel unchanged and share Plain there, but each has its own kind here.
        DpiFieldKind Kind;
    } Cases[] = {
        {&DpiDevice::Layout, "IsAddr", 144, 64, 16, DpiFieldKind::Net},
        {&DpiDevice::Layout, "MaxIbLen", 236, 2, 1, DpiFieldKind::Net},
        {&DpiDevice::Layout, "RxpDevParam2", 268, 4, 1, DpiFieldKind::Le},
        {&DpiDevice::Layout, "OtaPrgPw", 216, 10, 10, DpiFieldKind::Bytes},
        {&DpiDevice::Layout, "LastName", 24, 16, 16, DpiFieldKind::Text},
        {&DpiDevice::Layout, "Reserved", 273, 3, 3, DpiFieldKind::Reserved},
        {&DpiScanGroup::Layout, "ScanFreq", 64, 128, 16, DpiFieldKind::Nested},
        {&DpiMonitorDev::Layout, "Samples", 83, 128, 128, DpiFieldKind::Byte},
        {&DpiGroup::Layout, "AccountID", 48, 4, 1, DpiFieldKind::Le},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Field);
        const DpiFieldInfo* FieldP = C.RecordP->Field(C.Field);
        // Has to stop the test, because the lines below read through the pointer.
        ASSERT_NE(FieldP, nullptr);
        EXPECT_EQ(FieldP->Offset, C.Offset);
        EXPECT_EQ(FieldP->Width, C.Width);
        EXPECT_EQ(FieldP->Count, C.Count);
        EXPECT_EQ(FieldP->Kind, C.Kind);
    }
    // Compared by address: a nested field has to point at the inner record's own table, not at a
    // copy.
    EXPECT_EQ(DpiScanGroup::Layout.Field("ScanFreq")->NestedP, &DpiScanFreq::Layout);
    // Password is a field of DpiAccount, so looking it up in DpiDevice has to give null and not a
    // field of another record.
    EXPECT_EQ(L.Field("Password"), nullptr);
}

} // namespace
