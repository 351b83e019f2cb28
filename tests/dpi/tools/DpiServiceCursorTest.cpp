// The provisioning service's device cursors: pages forwards and backwards through every device
// and through one account's, each session with cursors of its own.
#include "DpiSimFixture.h"
#include "Qmf/QmfResultCodes.h"
#include "dpi/interface/DpiTestData.h"

#include <gtest/gtest.h>

using namespace DpiSim;
using DpiTest::Hex;

namespace {

using DpiServiceCursor = DpiSimTest;

using PageFn = uint32_t (CDpiClient::*)(uint32_t, TQmfRef<TDpiCltn<DpiDevice>>*);

std::string Page(CDpiClient& Client, PageFn Op, uint32_t Count)
{
    TQmfRef<TDpiCltn<DpiDevice>> PageP;
    return Addresses((Client.*Op)(Count, &PageP), PageP);
}

TEST_F(DpiServiceCursor, PagesGoForwardsAndBackwardsFromTheCursor)
{
    auto ClientP = Connect();
    ASSERT_TRUE(ClientP);
    EXPECT_EQ(AddAccount(*ClientP, 10), Hex(0));
    EXPECT_EQ(AddDevices(*ClientP, {4001, 4002, 4003, 4004, 4005}, 10), Hex(0));
    CDpiClient& C = *ClientP;
    const PageFn Next = &CDpiClient::GetNextDeviceList;
    const PageFn Prev = &CDpiClient::GetPrevDeviceList;
    EXPECT_EQ(Page(C, Next, 4), "3001 3002 3003 3004");
    EXPECT_EQ(Page(C, Next, 3), "4001 4002 4003");
    EXPECT_EQ(Page(C, Prev, 2), "4002 4003");
    EXPECT_EQ(Page(C, Next, 100), "4002 4003 4004 4005");
    EXPECT_EQ(Page(C, Next, 100), "") << "at the end";
    EXPECT_EQ(Page(C, Prev, 0), "");
    ASSERT_EQ(C.ResetDeviceCursor(), 0u);
    EXPECT_EQ(Page(C, Prev, 5), "") << "before the start";
    EXPECT_EQ(Page(C, Next, 1), "3001");

    // The account cursor pages through the account's devices alone.
    const PageFn NextForAcct = &CDpiClient::GetNextDeviceForAcctList;
    const PageFn PrevForAcct = &CDpiClient::GetPrevDeviceForAcctList;
    ASSERT_EQ(C.ResetDeviceForAcctCursor(10), 0u);
    EXPECT_EQ(Page(C, NextForAcct, 2), "4001 4002");
    EXPECT_EQ(Page(C, NextForAcct, 2), "4003 4004");
    EXPECT_EQ(Page(C, PrevForAcct, 3), "4002 4003 4004");
    EXPECT_EQ(Page(C, Next, 1), "3002") << "the device cursor kept its place";
    ASSERT_EQ(C.ResetDeviceForAcctCursor(2), 0u);
    EXPECT_EQ(Page(C, NextForAcct, 10), "3003 3004");
}

TEST_F(DpiServiceCursor, EachSessionHasCursorsOfItsOwn)
{
    auto FirstP = Connect();
    auto SecondP = Connect();
    ASSERT_TRUE(FirstP && SecondP);
    const PageFn Next = &CDpiClient::GetNextDeviceList;
    EXPECT_EQ(Page(*FirstP, Next, 2), "3001 3002");
    EXPECT_EQ(Page(*SecondP, Next, 1), "3001");
    EXPECT_EQ(Page(*FirstP, Next, 1), "3003");
    ASSERT_EQ(FirstP->ResetDeviceForAcctCursor(1), 0u);
    EXPECT_EQ(Page(*SecondP, &CDpiClient::GetNextDeviceForAcctList, 1), Hex(QmfRc::RowNotFound))
        << "the other session chose no account";
}

} // namespace
