// The messaging records' texts and heads, and the message status names.
#include "Interface/CmiRecords.h"
#include "Interface/CmiMsgXStatus.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CmiRecords, TextFieldsAreReadAndWrittenWithinTheirSize)
{
    CmiAlias Alias{};
    Alias.Set("bob");
    EXPECT_EQ(Alias.View(), "bob");
    // Six characters more than the 64 the field holds.
    const std::string Long(70, 'a');
    Alias.Set(Long.c_str());
    EXPECT_EQ(Alias.View(), std::string(64, 'a')) << "cut to the field, with no terminator";
    // Null is accepted and empties the field.
    Alias.Set(nullptr);
    EXPECT_EQ(Alias.View(), "");
    // View stops at the first zero byte and would not show what is left behind it; this compares
    // all 64 bytes, so none of the earlier text may remain.
    EXPECT_EQ(std::string(Alias.Text, 64), std::string(64, '\0'));

    CmiMCRInfo Mcr{};
    // A full field has no terminator, so View has to stop at the 16 bytes of the field.
    std::memset(Mcr.Text, 'y', sizeof Mcr.Text);
    EXPECT_EQ(Mcr.View(), std::string(16, 'y'));
    CmiCannedMsgInfo Canned{};
    std::memset(Canned.AddrText, 'a', sizeof Canned.AddrText);
    // The six bytes have a zero in the middle, and what follows it is not part of the text.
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
    // Without info the 16 bytes behind the address are zero, not left unset.
    EXPECT_EQ(std::memcmp(&Bare.Info, std::string(16, '\0').data(), 16), 0);
}

TEST(CmiMsgXStatus, NamesAndValues)
{
    EXPECT_STREQ(QmfEnumName(CmiMsgXStatusNames, CmiMsgXStatus::Read), "Read");
    EXPECT_STREQ(QmfEnumName(CmiMsgXStatusNames, CmiMsgXStatus::NoOtap), "NoOtap");
    EXPECT_EQ(uint32_t(CmiMsgXStatus::RetranReq), 2u);
    EXPECT_EQ(uint32_t(CmiMsgXStatus::InvalidReq), 6u);
    // Names are found whatever their case.
    EXPECT_EQ(QmfEnumFromName(CmiMsgXStatusNames, "wrongpw"), CmiMsgXStatus::WrongPW);
    // A value without a name gives null, so a caller has to check before using the text as a
    // string.
    EXPECT_EQ(QmfEnumName(CmiMsgXStatusNames, CmiMsgXStatus(8)), nullptr);
    // The order is part of the check: the schedule's refusal of an unknown status lists the same
    // names.
    EXPECT_EQ(QmfEnumNames(CmiMsgXStatusNames),
              "Read, ReadPrivate, RetranReq, WrongPW, InvalidOpCode, InvalidParam, InvalidReq, "
              "NoOtap");
}

} // namespace
