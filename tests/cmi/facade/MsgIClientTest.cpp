// The messaging client against the server kit: every operation with the request it sends and
// the result it reads, the server's refusals, the argument checks in their order with nothing
// sent, the message types each message request takes, and use after disposal.
#include "Interface/CmiResultCodes.h"
#include "MsgIFacadeFixture.h"
#include "Qmf/QmfResultCodes.h"
#include "Tavrin/GeneralException.h"
#include "Tavrin/PlatformExceptions.h"
#include "support/FacadeRaised.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace MsgIFacadeTest;
using namespace Tavrin::QuillmorDotNet;

namespace {

// Calls the client against the server kit and compares the request the kit saw, written as text,
// with the expected one. A test first sets the answer the kit is to give, then makes the call,
// then looks at the result and at Requests. Three tables drive the parameterized tests:
// OperationCase runs each operation with a good and with a refusing answer, TypeCase covers the
// message types and ArgumentCase the arguments refused before sending. The remaining tests cover a
// cookie refusal, disposal and construction.
const std::vector<uint8_t> Hello = {'h', 'e', 'l', 'l', 'o'};

std::string KeyText(const MsgIMessageKey& Key)
{
    return std::to_string(Key.DeviceId()) + "." + std::to_string(Key.Msn());
}

// Gives the parts of the head values other than zero, so that one lost on the way changes the
// request text. The first number of the info needs 33 bits: 0x100000002 travels as 2.
MsgIMsgHead FullHead()
{
    return MsgIMsgHead(
        0x12A,
        MsgIMsgInfo(0x100000002, 3, MsgIMsgType::Fwd_Alphanumeric, 1,
                    MsgIMsgFlag::NotifyUponAck | MsgIMsgFlag::AckRequired | MsgIMsgFlag::EncryptMsg,
                    MsgIServiceLevelFlag::HomeNetwork | MsgIServiceLevelFlag::Roaming));
}

// Gives a call without a result the text ok, so that it fits the same table as those that return
// something; an exception passes through.
std::string Done(const std::function<void()>& Call)
{
    Call();
    return "ok";
}

// One operation with both sides of its exchange: the call with its result as text, the request the
// server must see and the answer it gives. The refusal test uses only Call and sets an answer of
// its own.
struct OperationCase
{
    const char* Name;
    std::function<std::string(MsgIClient&)> Call;
    std::string Request; // see SeenRequest and MsgIFacadeTraits::Fields
    AnswerFn Answer;
    std::string Result;

    // Lets GoogleTest show the name of a case in its output instead of the bytes of the struct.
    friend void PrintTo(const OperationCase& C, std::ostream* OutP) { *OutP << C.Name; }
};

class MsgIOperations : public MsgIFacade, public testing::WithParamInterface<OperationCase>
{
};

TEST_P(MsgIOperations, SendTheirRequestAndReadTheAnswer)
{
    const OperationCase& C = GetParam();
    // Set before the call, which needs the answer to return.
    Answer(C.Answer);
    EXPECT_EQ(C.Call(*m_ClientP), C.Result);
    // A repeated or additional request fails here, before the texts are compared.
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].Fields, C.Request);
}

TEST_P(MsgIOperations, RaiseTheServersRefusal)
{
    const OperationCase& C = GetParam();
    // One general refusal answers every operation, whatever kind of answer it reads on success,
    // and must raise the code it carries.
    Answer(AnswerGeneral(CmiRc::NoSuchDevice));
    EXPECT_EQ(QmTest::FailCodeOf([&] { C.Call(*m_ClientP); }), int64_t{CmiRc::NoSuchDevice});
}

// Printing a fixed number of decimals keeps floating-point noise out of the comparison, and the
// casts make the arguments fit %lld whatever integer type the getters return.
std::string LocationText(const MsgILocation& L)
{
    char Text[96];
    std::snprintf(Text, sizeof Text, "%.2f %.2f %.1f %lld %lld", L.Latitude(), L.Longitude(),
                  L.Elevation(), (long long)L.LocationError(), (long long)L.ElevationError());
    return Text;
}

std::string AliasInfoText(MsgIAliasInfo& A)
{
    std::string Text = std::to_string(A.AliasType()) + " " + std::to_string(A.Address()) + " " +
                       std::to_string(uint32_t(A.Flags())) + " " +
                       std::to_string(A.MsgDeviceCount()) + " " + std::to_string(A.AliasRecCount());
    for (int64_t i = 0; i < A.AliasRecCount(); ++i) {
        // The index is below the count, so the optional is expected to hold a record.
        const MsgIAliasData R = *A.AliasRec(i);
        Text += " " + R.FirstName() + "/" + R.LastName() + "/" + std::to_string(R.Address()) + "/" +
                std::to_string(uint32_t(R.Flags()));
    }
    return Text;
}

// Request texts are hexadecimal: the number of the request, then p with the address and the info
// fields for a message, or v with the single value. Of values wider than 32 bits only the low half
// is sent, so 0x100000005 shows as v5. Numbers in results are decimal and unsigned: the cookie
// 0xFEDCBA98 must read 4275878552.
INSTANTIATE_TEST_SUITE_P(
    Cases, MsgIOperations,
    testing::Values(
        OperationCase{"QPMsg",
                      [](MsgIClient& C) {
                          // The key in the answer has the top bit set in both numbers, so a signed
                          // conversion would show as a minus sign.
                          const MsgIMsgHead Head = FullHead();
                          return KeyText(C.QPMsg(&Head, &Hello));
                      },
                      "40 p12A 2/3/3/1/21/3 oda[5]", AnswerMsgKey({0xFFFFFFFF, 0x80000000}),
                      "4294967295.2147483648"},
        OperationCase{"QIMsg",
                      [](MsgIClient& C) {
                          const MsgIMsgHead Head = FullHead();
                          return KeyText(C.QIMsg(&Head, &Hello));
                      },
                      "46 p12A 2/3/3/1/21/3 oda[5]", AnswerMsgKey({42, 1}), "42.1"},
        OperationCase{"QGMsgWithoutInfo",
                      // An empty payload travels as no data.
                      [](MsgIClient& C) {
                          // The address -1 travels as FFFFFFFF and the info that was left out as
                          // zeros.
                          const MsgIMsgHead Head(-1);
                          const std::vector<uint8_t> Empty;
                          return KeyText(C.QGMsg(&Head, &Empty));
                      },
                      "41 pFFFFFFFF 0/0/0/0/0/0", AnswerMsgKey({7, 9}), "7.9"},
        OperationCase{"WRU", [](MsgIClient& C) { return LocationText(C.WRU(0x100000005)); },
                      "47 v5", AnswerLocation({51.5, -0.12, 35.5, 0xFFFFFFFF, 12}),
                      "51.50 -0.12 35.5 4294967295 12"},
        OperationCase{"FullBindOfTheLargestSif",
                      [](MsgIClient& C) { return Done([&] { C.FullBind(65535); }); }, "48 vFFFF",
                      AnswerGeneral(0), "ok"},
        OperationCase{"PartialBind", [](MsgIClient& C) { return Done([&] { C.PartialBind(0); }); },
                      "49 v0", AnswerGeneral(0), "ok"},
        OperationCase{"ServerDecode",
                      [](MsgIClient& C) { return Done([&] { C.ServerDecode(0x1234); }); },
                      "51 v1234", AnswerGeneral(0), "ok"},
        OperationCase{"GetNewCookie",
                      [](MsgIClient& C) { return std::to_string(C.GetNewCookie()); }, "4C v0",
                      AnswerCookie(0, 0xFEDCBA98), "4275878552"},
        OperationCase{"SetCookieSendsTheLow32Bits",
                      [](MsgIClient& C) { return Done([&] { C.SetCookie(0x112345678); }); },
                      "4D v12345678", AnswerGeneral(0), "ok"},
        OperationCase{"SetCmiAppIdOfTheLargest",
                      [](MsgIClient& C) { return Done([&] { C.SetCmiAppId(2147483647); }); },
                      "4E v7FFFFFFF", AnswerGeneral(0), "ok"},
        OperationCase{"EnableServiceLevel",
                      [](MsgIClient& C) { return Done([&] { C.EnableServiceLevel(true); }); },
                      "4F v1", AnswerGeneral(0), "ok"},
        OperationCase{"DisableServiceLevel",
                      [](MsgIClient& C) { return Done([&] { C.EnableServiceLevel(false); }); },
                      "4F v0", AnswerGeneral(0), "ok"},
        OperationCase{"SubscribeDevChanges",
                      [](MsgIClient& C) { return Done([&] { C.SubscribeDevChanges(0x30); }); },
                      "52 v30", AnswerGeneral(0), "ok"},
        OperationCase{"GetAliasInfoCutsTheAliasTo64Bytes",
                      [](MsgIClient& C) {
                          // The alias is cut without an error. In the result, 16909060 is
                          // 0x01020304 and 2147483649 is 0x80000001, two flags in one number.
                          const MsgIAlias Alias(std::string(70, 'a'));
                          return AliasInfoText(*C.GetAliasInfo(&Alias));
                      },
                      "50 alias " + std::string(64, 'a'), AnswerAliasInfo(AliasInfoData(2)),
                      "3 16909060 2147483649 7 2 first0/last0/100/0 first1/last1/101/1"},
        OperationCase{"GetDeviceAlias", [](MsgIClient& C) { return C.GetDeviceAlias(77).Data(); },
                      "4B v4D", AnswerDevAlias("night shift"), "night shift"}),
    [](const testing::TestParamInfo<OperationCase>& Info) { return Info.param.Name; });

TEST_F(MsgIFacade, ACookieAnswerThatRefusesRaisesItsCode)
{
    // The answer holds a cookie, 5, as well as the refusing code; the code must win.
    Answer(AnswerCookie(CmiRc::NoCookie, 5));
    EXPECT_EQ(QmTest::FailCodeOf([&] { m_ClientP->GetNewCookie(); }), int64_t{CmiRc::NoCookie});
}

// Each message request sends the types it takes as they are and any other as 0.
struct TypeCase
{
    const char* Name;
    // The member function to call, so that one test body serves all three message requests.
    MsgIMessageKey (MsgIClient::*Send)(const MsgIMsgHead*, const std::vector<uint8_t>*);
    uint32_t Type;
    uint32_t Sent;
};

class MsgITypes : public MsgIFacade, public testing::WithParamInterface<TypeCase>
{
};

TEST_P(MsgITypes, AreSentAsTheRequestTakesThem)
{
    const TypeCase& C = GetParam();
    Answer(AnswerMsgKey({1, 1}));
    MsgIMsgInfo Info;
    // The cast lets a case use a number whether or not a type is named for it, such as 8.
    Info.SetMsgType(static_cast<MsgIMsgType>(C.Type));
    const MsgIMsgHead Head(1, Info);
    (m_ClientP.get()->*C.Send)(&Head, &Hello);
    ASSERT_EQ(Requests().size(), 1u);
    char Expected[32];
    std::snprintf(Expected, sizeof Expected, "p1 0/0/%X/0/0/0", C.Sent);
    // Skips the two digits of the request number and the space after them, then compares only as
    // far as Expected goes, so the payload text that follows does not matter.
    EXPECT_EQ(Requests()[0].Fields.substr(3, std::strlen(Expected)), Expected);
}

// The limit differs by request: 7 passes with QPMsg but becomes 0 with QIMsg and QGMsg, and 8
// becomes 0 even with QPMsg.
INSTANTIATE_TEST_SUITE_P(Cases, MsgITypes,
                         testing::Values(TypeCase{"QPMsgSecure", &MsgIClient::QPMsg, 7, 7},
                                         TypeCase{"QPMsgBeyondSecure", &MsgIClient::QPMsg, 8, 0},
                                         TypeCase{"QIMsgBinary", &MsgIClient::QIMsg, 6, 6},
                                         TypeCase{"QIMsgSecure", &MsgIClient::QIMsg, 7, 0},
                                         TypeCase{"QGMsgSecure", &MsgIClient::QGMsg, 7, 0},
                                         TypeCase{"QGMsgBest", &MsgIClient::QGMsg, 4, 4}),
                         [](const testing::TestParamInfo<TypeCase>& Info) {
                             return Info.param.Name;
                         });

// A call that must be refused, with the error it must raise. OutOfRange tells a range error from a
// null one; ParamName and Message are what the exception has to carry.
struct ArgumentCase
{
    const char* Name;
    std::function<void(MsgIClient&)> Call;
    bool OutOfRange;
    const char* ParamName;
    const char* Message;

    friend void PrintTo(const ArgumentCase& C, std::ostream* OutP) { *OutP << C.Name; }
};

class MsgIArguments : public MsgIFacade, public testing::WithParamInterface<ArgumentCase>
{
};

TEST_P(MsgIArguments, AreRefusedBeforeAnythingIsSent)
{
    const ArgumentCase& C = GetParam();
    QmTest::ExpectArgumentError([&] { C.Call(*m_ClientP); }, C.OutOfRange, C.ParamName, C.Message);
    EXPECT_TRUE(Requests().empty());
}

// A usable head for the payload cases, so that the null payload is the only thing wrong. At
// namespace scope the lambdas can use it without a capture.
const MsgIMsgHead AnyHead(1);
const char* const SifRange = "sif must be between 0 and 65,535 inclusive.";
const char* const AppIdRange = "appId must be between 0 and 2,147,483,647 inclusive.";
const char* const MaskRange = "SubscriptionMask must be between 0 and 2,147,483,647 inclusive.";

// Where head and payload are both null the error names msgHead, which fixes the order of the two
// checks. Some range cases sit right past a limit, such as 65536 and -1 for sif; the largest
// allowed values, 65535 and 2147483647, are accepted in MsgIOperations.
INSTANTIATE_TEST_SUITE_P(
    Cases, MsgIArguments,
    testing::Values(
        ArgumentCase{"QPMsgHead", [](MsgIClient& C) { C.QPMsg(nullptr, nullptr); }, false,
                     "msgHead", "msgHead cannot be null."},
        ArgumentCase{"QPMsgPayload", [](MsgIClient& C) { C.QPMsg(&AnyHead, nullptr); }, false,
                     "payload", "payload cannot be null."},
        ArgumentCase{"QIMsgHead", [](MsgIClient& C) { C.QIMsg(nullptr, &Hello); }, false, "msgHead",
                     "msgHead cannot be null."},
        ArgumentCase{"QIMsgPayload", [](MsgIClient& C) { C.QIMsg(&AnyHead, nullptr); }, false,
                     "payload", "payload cannot be null."},
        ArgumentCase{"QGMsgHead", [](MsgIClient& C) { C.QGMsg(nullptr, nullptr); }, false,
                     "msgHead", "msgHead cannot be null."},
        ArgumentCase{"QGMsgPayload", [](MsgIClient& C) { C.QGMsg(&AnyHead, nullptr); }, false,
                     "payload", "payload cannot be null."},
        ArgumentCase{"FullBindAbove", [](MsgIClient& C) { C.FullBind(65536); }, true, "sif",
                     SifRange},
        ArgumentCase{"FullBindBelow", [](MsgIClient& C) { C.FullBind(-1); }, true, "sif", SifRange},
        ArgumentCase{"PartialBind", [](MsgIClient& C) { C.PartialBind(70000); }, true, "sif",
                     SifRange},
        ArgumentCase{"ServerDecode", [](MsgIClient& C) { C.ServerDecode(-5); }, true, "sif",
                     SifRange},
        ArgumentCase{"SetCmiAppIdAbove", [](MsgIClient& C) { C.SetCmiAppId(2147483648); }, true,
                     "appId", AppIdRange},
        ArgumentCase{"SetCmiAppIdBelow", [](MsgIClient& C) { C.SetCmiAppId(-1); }, true, "appId",
                     AppIdRange},
        ArgumentCase{"SubscribeDevChanges",
                     [](MsgIClient& C) { C.SubscribeDevChanges(0x80000000); }, true,
                     "SubscriptionMask", MaskRange},
        ArgumentCase{"GetAliasInfo", [](MsgIClient& C) { C.GetAliasInfo(nullptr); }, false,
                     "IAlias", "IAlias cannot be null."}),
    [](const testing::TestParamInfo<ArgumentCase>& Info) { return Info.param.Name; });

// Each operation of the client, called after disposal with arguments that would fail its
// checks: the disposed check comes first.
const std::vector<std::pair<const char*, std::function<void(MsgIClient&)>>> AllOperations = {
    {"GetNewCookie", [](MsgIClient& C) { C.GetNewCookie(); }},
    {"SetCookie", [](MsgIClient& C) { C.SetCookie(1); }},
    {"QPMsg", [](MsgIClient& C) { C.QPMsg(nullptr, nullptr); }},
    {"QIMsg", [](MsgIClient& C) { C.QIMsg(nullptr, nullptr); }},
    {"QGMsg", [](MsgIClient& C) { C.QGMsg(nullptr, nullptr); }},
    {"WRU", [](MsgIClient& C) { C.WRU(1); }},
    {"FullBind", [](MsgIClient& C) { C.FullBind(-1); }},
    {"PartialBind", [](MsgIClient& C) { C.PartialBind(-1); }},
    {"ServerDecode", [](MsgIClient& C) { C.ServerDecode(-1); }},
    {"SetCmiAppId", [](MsgIClient& C) { C.SetCmiAppId(-1); }},
    {"EnableServiceLevel", [](MsgIClient& C) { C.EnableServiceLevel(true); }},
    {"SubscribeDevChanges", [](MsgIClient& C) { C.SubscribeDevChanges(-1); }},
    {"GetAliasInfo", [](MsgIClient& C) { C.GetAliasInfo(nullptr); }},
    {"GetDeviceAlias", [](MsgIClient& C) { C.GetDeviceAlias(1); }},
    {"Connect", [](MsgIClient& C) { C.Connect(); }},
    {"Disconnect", [](MsgIClient& C) { C.Disconnect(); }},
};

// Disposes twice because a second call must do no harm. The wait for the server to see the
// connection end comes before the events are read, which gives a late event a chance to show; the
// list must still hold just the one from connecting.
TEST_F(MsgIFacade, AfterDisposeEveryOperationRaisesObjectDisposedAndNoEventArrives)
{
    m_ClientP->Dispose();
    m_ClientP->Dispose();
    QmTest::ExpectAllDisposed(*m_ClientP, AllOperations, "Tavrin.QuillmorDotNet.MsgIClient");
    EXPECT_TRUE(Requests().empty());
    // The released client went away, and nothing reached its events.
    ASSERT_TRUE(WaitFor([&] { return !m_Kit->LastSession()->Connected(); }));
    EXPECT_EQ(m_RaisedP->Lines(), std::vector<std::string>{"ConnectEvent"});
}

// The errors must come out of the constructor, so each lambda does no more than build a client.
// ModuleType::SMTP is a named module and is refused all the same: being in the enumeration is not
// enough.
TEST(MsgIClientConstruction, ChecksItsArgumentsAsEveryClientDoes)
{
    QmTest::ExpectArgumentError(
        [] { MsgIClient C(nullptr, "u", "p", ModuleType::Core, TransportType::Tcp); }, false,
        "HostName", "HostName cannot be null.");
    QmTest::ExpectArgumentError(
        [] { MsgIClient C("h", "u", "p", ModuleType::SMTP, TransportType::Tcp); }, true, "Module",
        "Module is not a valid ModuleType.");
}

} // namespace
