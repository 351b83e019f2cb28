// The messaging records' texts and heads, the message status names and the code family.
#include "Interface/CmiRecords.h"
#include "Interface/CmiMsgXStatus.h"
#include "Interface/CmiResultCodes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(CmiRecords, TextFieldsAreReadAndWrittenWithinTheirSize)
{
    CmiAlias Alias{};
    Alias.Set("bob");
    EXPECT_EQ(Alias.View(), "bob");
    const std::string Long(70, 'a');
    Alias.Set(Long.c_str());
    EXPECT_EQ(Alias.View(), std::string(64, 'a')) << "cut to the field, with no terminator";
    Alias.Set(nullptr);
    EXPECT_EQ(Alias.View(), "");
    EXPECT_EQ(std::string(Alias.Text, 64), std::string(64, '\0'));

    CmiMCRInfo Mcr{};
    std::memset(Mcr.Text, 'y', sizeof Mcr.Text);
    EXPECT_EQ(Mcr.View(), std::string(16, 'y'));
    CmiCannedMsgInfo Canned{};
    std::memset(Canned.AddrText, 'a', sizeof Canned.AddrText);
    std::memcpy(Canned.MsgText, "yes\0no", 6);
    EXPECT_EQ(Canned.AddrView().size(), 128u) << "never into the message text";
    EXPECT_EQ(Canned.MsgView(), "yes");
}

TEST(CmiRecords, HeadOfAMessageWithAndWithoutInfo)
{
    const CmiMsgInfo Info{2, 3, 3, 1, 0x0021, 0x0003, 0};
    const CmiMsgHead Head = CmiMsgHead::Make(1, &Info);
    EXPECT_EQ(Head.PAddr, 1u);
    EXPECT_EQ(std::memcmp(&Head.Info, &Info, sizeof Info), 0);
    const CmiMsgHead Bare = CmiMsgHead::Make(9, nullptr);
    EXPECT_EQ(Bare.PAddr, 9u);
    EXPECT_EQ(std::memcmp(&Bare.Info, std::string(16, '\0').data(), 16), 0);
}

TEST(CmiMsgXStatus, NamesAndValues)
{
    EXPECT_STREQ(QmfEnumName(CmiMsgXStatusNames, CmiMsgXStatus::Read), "Read");
    EXPECT_STREQ(QmfEnumName(CmiMsgXStatusNames, CmiMsgXStatus::NoOtap), "NoOtap");
    EXPECT_EQ(uint32_t(CmiMsgXStatus::RetranReq), 2u);
    EXPECT_EQ(uint32_t(CmiMsgXStatus::InvalidReq), 6u);
    EXPECT_EQ(QmfEnumFromName(CmiMsgXStatusNames, "wrongpw"), CmiMsgXStatus::WrongPW);
    EXPECT_EQ(QmfEnumName(CmiMsgXStatusNames, CmiMsgXStatus(8)), nullptr);
    EXPECT_EQ(QmfEnumNames(CmiMsgXStatusNames),
              "Read, ReadPrivate, RetranReq, WrongPW, InvalidOpCode, InvalidParam, InvalidReq, "
              "NoOtap");
}

TEST(CmiErrorCode, EveryCodeIsOfFamilySevenAndDistinct)
{
    size_t Count = 0;
    const QmfCodeEntry* TableP = CmiErrorCodeEntries(&Count);
    ASSERT_EQ(Count, 21u);
    std::set<uint32_t> Values;
    for (size_t i = 0; i < Count; ++i) {
        EXPECT_EQ(TableP[i].Value >> 20, 0x417u) << TableP[i].Name;
        EXPECT_TRUE(Values.insert(TableP[i].Value).second) << TableP[i].Name;
    }
    EXPECT_STREQ(CmiErrorCodeName(0x41700012), "TransactionNotSupported");
    EXPECT_STREQ(CmiErrorCodeName(0x41700100), "ForwardMessageQueued");
    EXPECT_EQ(CmiErrorCodeName(0x41700014), nullptr);
    EXPECT_EQ(CmiRc::UnrecognizedPdu, 0x41700000u);
    EXPECT_EQ(CmiRc::MessageBumped, 0x41700013u);
}

} // namespace
