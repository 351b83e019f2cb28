// MsgIAliasInfo over alias data: its fields and records, the range checks of its setters, names
// cut to their fields, and use after disposal.
#include "Tavrin/MsgIAliasInfo.h"
#include "Interface/CmiAliasData.h"
#include "MsgIFacadeFixture.h"
#include "support/FacadeRaised.h"

#include <gtest/gtest.h>

using namespace MsgIFacadeTest;
using namespace Tavrin::QuillmorDotNet;

namespace {

// Reads and writes alias data through its facade object and compares both views of it. The two
// differ in strictness: SetAddress and SetMsgDeviceCount refuse numbers that do not fit 32 bits,
// while a record handed to SetAliasRec is cut to its fields without an error. The last test shows
// that a disposed object refuses use before it looks at arguments.
TEST(MsgIAliasInfo, ReadsTheFieldsAndRecordsOfItsData)
{
    MsgIAliasInfo Info(AliasInfoData(2));
    EXPECT_EQ(Info.AliasType(), 3);
    EXPECT_EQ(Info.Address(), 0x01020304);
    EXPECT_EQ(Info.Flags(), MsgIAliasFlag::DisallowTNPP | MsgIAliasFlag::Silent);
    EXPECT_EQ(Info.MsgDeviceCount(), 7);
    EXPECT_EQ(Info.AliasRecCount(), 2);
    const std::optional<MsgIAliasData> Rec = Info.AliasRec(1);
    ASSERT_TRUE(Rec);
    EXPECT_EQ(Rec->FirstName(), "first1");
    EXPECT_EQ(Rec->LastName(), "last1");
    EXPECT_EQ(Rec->Address(), 101);
    EXPECT_EQ(Rec->Flags(), MsgIAliasFlag::Silent);
    // Valid indexes are 0 and 1 here; outside them the result is empty and nothing is thrown.
    EXPECT_FALSE(Info.AliasRec(2));
    EXPECT_FALSE(Info.AliasRec(-1));
}

TEST(MsgIAliasInfo, WritesItsFieldsAndRecords)
{
    TQmfRef<CmiAliasData> DataP = AliasInfoData(1);
    MsgIAliasInfo Info(DataP);
    Info.SetAliasType(9);
    // The largest address accepted; one more is refused in the range test.
    Info.SetAddress(4294967295);
    Info.SetMsgDeviceCount(0);
    Info.SetFlags(MsgIAliasFlag::BruteForce);
    // Two values exceed their fields: 20 letters are cut to 16, and 0x100000042 keeps its low 32
    // bits, 0x42.
    const MsgIAliasData Long(std::string(20, 'f'), "short", 0x100000042, MsgIAliasFlag::Detailed);
    Info.SetAliasRec(0, &Long);
    Info.SetAliasRec(1, &Long); // beyond the records: nothing is written
    // Reading through DataP shows that the setters changed the caller's object and not a copy.
    EXPECT_EQ(DataP->GetAliasType(), 9);
    EXPECT_EQ(DataP->GetAddress(), 0xFFFFFFFFu);
    EXPECT_EQ(DataP->GetMsgDeviceCount(), 0u);
    EXPECT_EQ(DataP->GetFlags(), 2u);
    const MsgIAliasData Rec = *Info.AliasRec(0);
    EXPECT_EQ(Rec.FirstName(), std::string(16, 'f'));
    EXPECT_EQ(Rec.LastName(), "short");
    EXPECT_EQ(Rec.Address(), 0x42);
    EXPECT_EQ(Rec.Flags(), MsgIAliasFlag::Detailed);
    EXPECT_EQ(Info.AliasRecCount(), 1);
}

TEST(MsgIAliasInfo, RefusesNullsAndValuesOutOfRange)
{
    QmTest::ExpectArgumentError([] { MsgIAliasInfo Info(nullptr); }, false, "AliasData",
                                "AliasData cannot be null.");
    MsgIAliasInfo Info(AliasInfoData(1));
    QmTest::ExpectArgumentError([&] { Info.SetAddress(4294967296); }, true, "Addr",
                                "Addr must be between 0 and 4294967295.");
    QmTest::ExpectArgumentError([&] { Info.SetAddress(-1); }, true, "Addr",
                                "Addr must be between 0 and 4294967295.");
    QmTest::ExpectArgumentError([&] { Info.SetMsgDeviceCount(-1); }, true, "Count",
                                "Count must be between 0 and 4294967295.");
    QmTest::ExpectArgumentError([&] { Info.SetAliasRec(0, nullptr); }, false, "Data",
                                "Data cannot be null.");
    // The refused addresses left the old value in place.
    EXPECT_EQ(Info.Address(), 0x01020304);
}

TEST(MsgIAliasInfo, IsDisposedOnce)
{
    MsgIAliasInfo Info(AliasInfoData(1));
    Info.Dispose();
    Info.Dispose();
    EXPECT_EQ(QmTest::Raised<ObjectDisposedException>([&] { Info.Address(); }).ObjectName(),
              "Tavrin.QuillmorDotNet.MsgIAliasInfo");
    // Null data on a live object raises an argument error, so this exception shows that the
    // disposed check runs first.
    EXPECT_THROW(Info.SetAliasRec(0, nullptr), ObjectDisposedException);
}

} // namespace
