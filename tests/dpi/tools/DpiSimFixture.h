// The simulator in the test's process (SimFixture.h) with native provisioning clients logged in
// to it, and helpers that build the rows the tests add.
#pragma once

#include "Interface/CDpiClient.h"
#include "Interface/DpiRecords.h"
#include "Interface/TDpiCltn.h"
#include "support/tools/SimFixture.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace DpiSim {

class CDpiSimClient : public QmTest::TLoginNoted<CDpiClient>
{
public:
    CDpiSimClient() : TLoginNoted(TQmfRef<CQmfLogSink>(), TQmfRef<CQmfLogSink>()) {}
};

// A collection of one row per element of Items, each filled by Fill.
template <typename T, typename ItemT>
TQmfRef<TDpiCltn<T>> Rows(const std::vector<ItemT>& Items,
                          const std::function<void(T&, const ItemT&)>& Fill)
{
    TQmfRef<TDpiCltn<T>> CltnP(new TDpiCltn<T>(uint32_t(Items.size()), nullptr));
    for (const ItemT& Item : Items)
        Fill(CltnP->AddRow(), Item);
    return CltnP;
}

// A device of the example population's HIX, scan group, plan and canned group, in stand-by.
void FillDevice(DpiDevice& Device, uint32_t PAddr, uint32_t Account, const char* LastNameP);
// Adds devices of those addresses to Account: the result, as Hex gives it.
std::string AddDevices(CDpiClient& Client, const std::vector<uint32_t>& PAddrs,
                       uint32_t Account = 1);
std::string AddAccount(CDpiClient& Client, uint32_t Account, const char* NameP = "Tests");
// The addresses of a device collection's rows, or the code of a refusal ("41000500").
std::string Addresses(uint32_t Result, const TQmfRef<TDpiCltn<DpiDevice>>& DevicesP);
std::string Keys(uint32_t Result, const TQmfRef<TDpiCltn<DpiU32Key>>& KeysP);
// The last name of a device, or the code of a refusal.
std::string LastName(CDpiClient& Client, uint32_t PAddr);
uint32_t Count(CDpiClient& Client, uint32_t (CDpiClient::*Op)(uint32_t*));

using DpiSimTest = QmTest::TSimTest<CDpiSimClient>;

} // namespace DpiSim
