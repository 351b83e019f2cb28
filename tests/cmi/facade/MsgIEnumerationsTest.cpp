// The messaging enumerations: the values of their members, the reserve members that fill the
// bits between their neighbours, the name tables, and the operators of the flag sets.
#include "Tavrin/MsgIEnumerations.h"
#include "Tavrin/MsgIRspTx_General.h"

#include <gtest/gtest.h>

using namespace Tavrin::QuillmorDotNet;

namespace {

// The values of the reserve members "Reserve<i>" of a name table, in order.
template <typename E, size_t N> std::vector<uint32_t> Reserves(const TQmfEnumName<E> (&Table)[N])
{
    // A search with rfind from position 0 can match only at the start of the name, so a name with
    // "Reserve" further on is not taken. The values keep the order of the table.
    std::vector<uint32_t> Values;
    for (const TQmfEnumName<E>& Entry : Table)
        if (std::string(Entry.NameP).rfind("Reserve", 0) == 0)
            Values.push_back(static_cast<uint32_t>(Entry.Value));
    return Values;
}

// Count single-bit values, each twice the one before: Bits(0x40, 9) runs from 0x40 to 0x4000.
std::vector<uint32_t> Bits(uint32_t First, uint32_t Count)
{
    std::vector<uint32_t> Values;
    for (uint32_t i = 0; i < Count; ++i)
        Values.push_back(First << i);
    return Values;
}

TEST(MsgIEnumerations, ReserveMembersFillTheBitsBetweenTheirNeighbours)
{
    // Comparing whole lists catches a gap, a repeat or a wrong order. Both sets of reserves end at
    // 0x4000, so the named members at 0x8000 checked below follow them directly.
    EXPECT_EQ(Reserves(MsgIMsgFlagNames), Bits(0x40, 9));
    EXPECT_EQ(Reserves(MsgIServiceLevelFlagNames), Bits(0x8, 12));
    EXPECT_EQ(uint32_t(MsgIMsgFlag::FSEncodeMsg), 0x8000u);
    EXPECT_EQ(uint32_t(MsgIMsgFlag::EncryptMsg), 0x10000u);
    EXPECT_EQ(uint32_t(MsgIServiceLevelFlag::LimitedRoaming), 0x8000u);
}

TEST(MsgIEnumerations, TakeTheValuesOfTheInterface)
{
    // The numbers are written out here, so that inserting or moving a member in an enumeration
    // fails the test instead of silently shifting the values after it.
    EXPECT_EQ(uint32_t(MsgIMsgType::Fwd_Secure), 7u);
    EXPECT_EQ(uint32_t(MsgIAliasFlag::DisallowTNPP), 0x80000000u);
    EXPECT_EQ(uint32_t(MsgIAliasFlag::DisallowEmail), 0x4000000u);
    EXPECT_EQ(uint32_t(MsgIAddressType::TAP), 10u);
    EXPECT_EQ(uint32_t(MsgIAddressType::Unknown), 254u);
    EXPECT_EQ(uint32_t(MsgIAddressType::Enterprise), 255u);
    EXPECT_EQ(uint32_t(MsgIEncodingType::PlainTxt), 0u);
    EXPECT_EQ(uint32_t(MsgIEncodingType::FlexSuite), 6u);
    EXPECT_EQ(uint32_t(MsgIEncodingType::Unknown), 7u);
    EXPECT_EQ(uint32_t(MsgIMessageFlags::AllowCannedRsps), 0x40u);
    EXPECT_EQ(uint32_t(CmiMsgXStatus::NoOtap), 7u);
    EXPECT_EQ(uint32_t(CmiErrorCode::TransactionNotSupported), 0x41700012u);
}

TEST(MsgIEnumerations, NameTheirMembers)
{
    EXPECT_STREQ(QmfEnumName(MsgIMsgTypeNames, MsgIMsgType::Fwd_ShortData), "Fwd_ShortData");
    EXPECT_STREQ(QmfEnumName(MsgIAddressTypeNames, MsgIAddressType(255)), "Enterprise");
    // A value outside the table has no name: the lookup gives null, which callers must check
    // before using it as text.
    EXPECT_EQ(QmfEnumName(MsgIAddressTypeNames, MsgIAddressType(0)), nullptr);
    // Looking up by name ignores case.
    EXPECT_EQ(QmfEnumFromName(MsgIEncodingTypeNames, "plaintxt"), MsgIEncodingType::PlainTxt);
    EXPECT_STREQ(QmfEnumName(CmiMsgXStatusNames, CmiMsgXStatus::WrongPW), "WrongPW");
    // The size counts the reserve members too: nine of these eighteen entries are reserves.
    EXPECT_EQ(std::size(MsgIMsgFlagNames), 18u);
    EXPECT_EQ(std::size(MsgIAddressTypeNames), 12u);
}

TEST(MsgIEnumerations, FlagSetsCombine)
{
    MsgIMsgFlag Flags = MsgIMsgFlag::NotifyUponAck | MsgIMsgFlag::AckRequired;
    EXPECT_EQ(uint32_t(Flags), 0x21u);
    // Clears the one flag and leaves the other set, so 0x21 becomes AckRequired alone.
    Flags &= ~MsgIMsgFlag::NotifyUponAck;
    EXPECT_EQ(Flags, MsgIMsgFlag::AckRequired);
    EXPECT_EQ(MsgIAliasFlag::Silent | MsgIAliasFlag::Detailed, MsgIAliasFlag(5));
}

TEST(MsgIRspTx_General, OverNoRequestIsDisposedFromTheStart)
{
    // With no request there is nothing to answer, so Respond and Dispose must both be harmless
    // here.
    MsgIRspTx_General Responder(nullptr);
    EXPECT_TRUE(Responder.IsDisposed());
    Responder.Respond(0);
    Responder.Dispose();
    EXPECT_TRUE(Responder.IsDisposed());
}

} // namespace
