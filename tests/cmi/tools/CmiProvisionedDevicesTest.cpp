// Devices and groups provisioned through the provisioning interface are in the messaging
// service's device table at once: a device added with the provisioning client is sent a
// message with the messaging client and its delivery report comes back.
#include "CmiSimFixture.h"
#include "Interface/CDpiClient.h"
#include "Interface/CmiResultCodes.h"
#include "cmi/interface/CmiTestData.h"
#include "dpi/interface/DpiTestData.h"

#include <gtest/gtest.h>

using namespace CmiSim;
using CmiTest::Hex;

namespace {

using CProvisioningClient = QmTest::TLoginNoted<CDpiClient>;

class CmiProvisionedDevices : public CmiSimTest
{
protected:
    void TearDown() override
    {
        if (m_ProvP) {
            m_ProvP->Disconnect();
            WaitFor([&] { return m_ProvP->State() == TriClientState_Disconnected; });
            m_ProvP = nullptr;
        }
        CmiSimTest::TearDown();
    }

    CDpiClient& Provisioning()
    {
        m_ProvP = new CProvisioningClient(TQmfRef<CQmfLogSink>(), TQmfRef<CQmfLogSink>());
        const TriConnectUri Uri(m_HostP->Address().c_str(), LoginPort, TriTransport_Tcp);
        EXPECT_EQ(m_ProvP->Connect(&Uri, "ops", OpsPw), 0u);
        EXPECT_TRUE(WaitFor([&] { return m_ProvP->Outcome() == 1; }));
        return *m_ProvP;
    }

    TQmfRef<CProvisioningClient> m_ProvP;
};

std::string DeviceAlias(CCmiClient& Client, uint32_t PAddr)
{
    CmiAlias Alias{};
    const uint32_t Result = Client.GetDeviceAlias(PAddr, &Alias);
    return Result ? Hex(Result) : std::string(Alias.View());
}

TEST_F(CmiProvisionedDevices, ADeviceProvisionedIsSentAMessageAndReportsItsDelivery)
{
    auto ClientP = Connect();
    ASSERT_TRUE(ClientP);
    EXPECT_EQ(Submit(*ClientP, 'p', 4501), Hex(CmiRc::NoSuchDevice));

    CDpiClient& Prov = Provisioning();
    TDpiCltn<DpiDevice> Devices(1, nullptr);
    DpiDevice& D = Devices.AddRow();
    D.DeviceId = 4501;
    D.AcctKey = 1;
    DpiTest::SetText(D.FirstName, "Nia");
    DpiTest::SetText(D.LastName, "Provisioned");
    ASSERT_EQ(Prov.AddDevice(Devices), 0u);
    TDpiCltn<DpiAlias> Aliases(1, nullptr);
    DpiAlias& A = Aliases.AddRow();
    DpiTest::SetText(A.AliasId, "new-pager");
    A.IdKey = 4501;
    A.Primary = 1;
    ASSERT_EQ(Prov.AddAlias(Aliases), 0u);

    ASSERT_EQ(Submit(*ClientP, 'p', 4501), "4501.1");
    ASSERT_TRUE(Finished(CmiMessageKey{4501, 1}));
    EXPECT_EQ(ClientP->LinesOf("delivered 4501"),
              std::vector<std::string>{"delivered 4501.1 00000000"});
    EXPECT_EQ(DeviceAlias(*ClientP, 4501), "new-pager");

    // The example population: a device in stand-by is not enabled; the group reaches its members.
    EXPECT_EQ(Submit(*ClientP, 'p', 3004), Hex(CmiRc::DeviceNotEnabled));
    ASSERT_EQ(Submit(*ClientP, 'g', 6001), "6001.1");
    ASSERT_TRUE(Finished(CmiMessageKey{6001, 1}));
    EXPECT_EQ(ClientP->LinesOf("group rsp 6001.1").size(), 2u);
}

} // namespace
