// Rows and readings of the provisioning simulator tests.
#include "DpiSimFixture.h"

#include "dpi/interface/DpiTestData.h"

namespace DpiSim {

using DpiTest::Hex;
using DpiTest::SetText;

void FillDevice(DpiDevice& Device, uint32_t PAddr, uint32_t Account, const char* LastNameP)
{
    Device.DeviceId = PAddr;
    SetText(Device.LastName, LastNameP);
    SetText(Device.SerialNum, ("SN" + std::to_string(PAddr)).c_str());
    Device.AcctKey = Account;
    Device.Hix = 1;
    Device.ScanGroup = 1;
    Device.ServicePlan = 1;
    Device.CanGroupId = 1;
    Device.Mode = 1;
}

std::string AddDevices(CDpiClient& Client, const std::vector<uint32_t>& PAddrs, uint32_t Account)
{
    auto CltnP = Rows<DpiDevice, uint32_t>(PAddrs, [&](DpiDevice& D, const uint32_t& PAddr) {
        FillDevice(D, PAddr, Account, ("Dev" + std::to_string(PAddr)).c_str());
    });
    return Hex(Client.AddDevice(*CltnP));
}

std::string AddAccount(CDpiClient& Client, uint32_t Account, const char* NameP)
{
    auto CltnP = Rows<DpiAccount, uint32_t>({Account}, [&](DpiAccount& A, const uint32_t& Id) {
        A.AccountId = Id;
        SetText(A.Name, NameP);
    });
    return Hex(Client.AddAccount(*CltnP));
}

std::string Addresses(uint32_t Result, const TQmfRef<TDpiCltn<DpiDevice>>& DevicesP)
{
    if (Result) return Hex(Result);
    std::string Out;
    for (uint32_t i = 0; i < DevicesP->CurRowCnt(); ++i)
        Out += (i ? " " : "") + std::to_string(DevicesP->Row(i).DeviceId);
    return Out;
}

std::string Keys(uint32_t Result, const TQmfRef<TDpiCltn<DpiU32Key>>& KeysP)
{
    if (Result) return Hex(Result);
    std::string Out;
    for (uint32_t i = 0; i < KeysP->CurRowCnt(); ++i)
        Out += (i ? " " : "") + std::to_string(KeysP->Row(i).Key);
    return Out;
}

std::string LastName(CDpiClient& Client, uint32_t PAddr)
{
    TQmfRef<TDpiCltn<DpiDevice>> OutP;
    if (const uint32_t Result = Client.GetDevice(PAddr, &OutP)) return Hex(Result);
    return DpiTest::Text(OutP->Row(0).LastName);
}

uint32_t Count(CDpiClient& Client, uint32_t (CDpiClient::*Op)(uint32_t*))
{
    uint32_t Value = 0xFFFFFFFF;
    EXPECT_EQ((Client.*Op)(&Value), 0u);
    return Value;
}

} // namespace DpiSim
