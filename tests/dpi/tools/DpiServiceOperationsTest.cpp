// Every operation of the request table is served: each, called with plain arguments, gets an
// answer of the database (success or a 0x410005xx refusal), never one for an unknown request;
// and the operations of one shape take the table of their record or their name.
#include "DpiSimFixture.h"
#include "Interface/DpiRequests.h"
#include "dpi/interface/DpiTestData.h"
#include "qmsim/services/dpi/SimDpiOperations.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace DpiSim;
using DpiTest::Hex;

namespace {

// A plain value for each kind of parameter, kept while the call runs.
template <typename P> struct Arg;
template <> struct Arg<uint32_t>
{
    uint32_t Get() { return 1; }
};
template <> struct Arg<const char*>
{
    const char* Get() { return "nobody"; }
};
template <> struct Arg<uint32_t*>
{
    uint32_t Value = 0;
    uint32_t* Get() { return &Value; }
};
template <> struct Arg<const TDpiCltn<DpiU32Key>*>
{
    const TDpiCltn<DpiU32Key>* Get() { return nullptr; }
};
template <typename T> struct Arg<const TDpiCltn<T>&>
{
    TDpiCltn<T> Rows{1, nullptr};
    const TDpiCltn<T>& Get() { return Rows; }
};
template <typename T> struct Arg<TQmfRef<TDpiCltn<T>>*>
{
    TQmfRef<TDpiCltn<T>> Out;
    TQmfRef<TDpiCltn<T>>* Get() { return &Out; }
};

template <typename... P> uint32_t Call(CDpiClient& Client, uint32_t (CDpiClient::*Op)(P...))
{
    std::tuple<Arg<P>...> Args;
    return std::apply([&](auto&... A) { return (Client.*Op)(A.Get()...); }, Args);
}

using DpiServiceOperations = DpiSimTest;

TEST_F(DpiServiceOperations, EveryOperationGetsAnAnswerOfTheDatabase)
{
    auto ClientP = Connect();
    ASSERT_TRUE(ClientP);
#define DPI_CALL(Op, ...)                                                                          \
    {                                                                                              \
        const uint32_t Result = Call(*ClientP, &CDpiClient::Op);                                   \
        EXPECT_TRUE(Result == 0 || (Result & 0xFFFFFF00) == 0x41000500) << #Op " " << Hex(Result); \
    }
    DPI_REQUESTS(DPI_CALL)
#undef DPI_CALL
    EXPECT_EQ(Count(*ClientP, &CDpiClient::GetNumDevices), 4u) << "nothing of the population went";
}

TEST(DpiServiceOperationTable, OperationsOfOneShapeTakeTheTableOfTheirRecordOrName)
{
    struct Case
    {
        uint32_t ID;
        SimDpiAction Action;
        const char* TableP;
    };
    const Case Cases[] = {
        {19, SimDpiAction::GetOne, "device"},
        {9, SimDpiAction::List, "hix"},
        {18, SimDpiAction::Keys, "hix"},
        {73, SimDpiAction::Keys, "enc_key"},
        {103, SimDpiAction::Count, "grp"},
        {86, SimDpiAction::Add, "group_list"},
        {124, SimDpiAction::Put, "group_custom_rsps"},
        {132, SimDpiAction::Del, "alarm_relay_dev"},
        {31, SimDpiAction::Del, "alias"},
        {87, SimDpiAction::DelMember, "group_list"},
        {48, SimDpiAction::List, "service_plan"},
        {98, SimDpiAction::PrevForAcct, "device"},
    };
    for (const Case& C : Cases) {
        const SimDpiOperation* OpP = SimDpiOperationOf(C.ID);
        ASSERT_NE(OpP, nullptr) << C.ID;
        EXPECT_EQ(OpP->Action, C.Action) << OpP->NameP;
        EXPECT_STREQ(OpP->TableP->NameP, C.TableP) << OpP->NameP;
    }
    EXPECT_EQ(SimDpiOperationOf(0x4000), nullptr) << "the answer is no operation";
}

} // namespace
