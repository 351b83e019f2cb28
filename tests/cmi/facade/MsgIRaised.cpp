// The record of a messaging client's events, one line each.
#include "MsgIFacadeFixture.h"

#include <functional>

namespace MsgIFacadeTest {

using namespace Tavrin::QuillmorDotNet;

namespace {

// Turns each event of a messaging client into a line of text that tests can compare. The
// constructor adds one handler per event through Watch, which puts the event's name before the
// text made from its arguments. Message and response events with a common argument base share one
// text function. Most lines start with the message key as device and sequence number, such as
// "5.7".
std::string KeyText(const MsgIMessageKey& Key)
{
    return std::to_string(Key.DeviceId()) + "." + std::to_string(Key.Msn());
}

std::string BytesText(const std::vector<uint8_t>& Bytes)
{
    // Each byte becomes one character unchanged, zero bytes included, so binary payloads are not
    // shortened.
    return std::string(Bytes.begin(), Bytes.end());
}

// Callers name ArgsT explicitly, since it could not be deduced from a lambda or function passed as
// Text. A function taking the base arguments fits as well, because the derived arguments convert
// to it.
template <typename ArgsT>
void Watch(QmTest::CRaisedLines& Lines, Event<MsgIClient, ArgsT>& E, const char* NameP,
           std::function<std::string(const ArgsT&)> Text)
{
    // The handler refers to Lines, so the recorder must exist for as long as the client can raise
    // events. Only the pointer NameP is kept, which is why callers pass literals.
    E.Add([&Lines, NameP, Text](MsgIClient&, const std::shared_ptr<ArgsT>& A) {
        Lines.Add(std::string(NameP) + " " + Text(*A));
    });
}

std::string MiscText(const MsgIMiscDataEventArgs& A)
{
    return KeyText(A.MessageKey()) + " " + std::to_string(A.Data());
}

std::string LongText(const MsgILongEventArgs& A)
{
    return KeyText(A.MessageKey()) + " " + BytesText(A.Payload());
}

std::string DecodedText(const MsgIDecodedLongEventArgs& A)
{
    // The bar separates subject from contents, so an empty subject still shows, as in "5.7
    // |hello".
    MsgIDecodedPayload& P = A.DecodedPayload();
    return KeyText(A.MessageKey()) + " " + P.Subject() + "|" + BytesText(P.Contents());
}

// Puts the numbers before the texts: address 9, message 3 gives "5.7 9:3 <address text>|<message
// text>".
std::string CannedText(const MsgICannedEventArgs& A)
{
    const MsgICannedMsgInfo& I = A.MsgData();
    return KeyText(A.MessageKey()) + " " + std::to_string(I.Addr()) + ":" +
           std::to_string(I.Msg()) + " " + I.AddrStr() + "|" + I.MsgStr();
}

} // namespace

// The base is built first, so its line store exists before any handler that writes to it is added.
MsgIRaised::MsgIRaised(MsgIClient& Client) : CRaisedLines(Client)
{
    Watch<MiscDataMsgEventArgs>(*this, Client.MiscDataMsgEvent, "MiscDataMsgEvent", MiscText);
    Watch<MiscDataRspEventArgs>(*this, Client.MiscDataRspEvent, "MiscDataRspEvent", MiscText);
    Watch<LongMsgEventArgs>(*this, Client.LongMsgEvent, "LongMsgEvent", LongText);
    Watch<LongRspEventArgs>(*this, Client.LongRspEvent, "LongRspEvent", LongText);
    Watch<DecodedLongMsgEventArgs>(*this, Client.DecodedLongMsgEvent, "DecodedLongMsgEvent",
                                   DecodedText);
    Watch<DecodedLongRspEventArgs>(*this, Client.DecodedLongRspEvent, "DecodedLongRspEvent",
                                   DecodedText);
    Watch<CanMsgEventArgs>(*this, Client.CanMsgEvent, "CanMsgEvent", CannedText);
    Watch<CanRspEventArgs>(*this, Client.CanRspEvent, "CanRspEvent", CannedText);
    Watch<MsgDeliveredEventArgs>(
        *this, Client.MsgDeliveredEvent, "MsgDeliveredEvent", [](const MsgDeliveredEventArgs& A) {
            return KeyText(A.MessageKey()) + " " + std::to_string(A.Result());
        });
    Watch<MsgXStatusEventArgs>(
        *this, Client.MsgXStatusEvent, "MsgXStatusEvent", [](const MsgXStatusEventArgs& A) {
            // The status is recorded as its number, so a test sees values that have no name too.
            return KeyText(A.MessageKey()) + " " + std::to_string(uint32_t(A.StatusCode()));
        });
    Watch<MCREventArgs>(*this, Client.MCREvent, "MCREvent", [](const MCREventArgs& A) {
        return KeyText(A.MessageKey()) + " " + std::to_string(A.MsgData().MCR()) + " " +
               A.MsgData().MsgStr();
    });
    Watch<ServiceLevelEventArgs>(
        *this, Client.ServiceLevelEvent, "ServiceLevelEvent", [](const ServiceLevelEventArgs& A) {
            const MsgIServiceLevel& L = A.ServiceLevel();
            // Six bare numbers in a fixed order: address, service level, zone, SPID, region,
            // state. Expected lines in tests depend on this order.
            return std::to_string(L.PAddr()) + " " + std::to_string(L.ServiceLevel()) + " " +
                   std::to_string(L.Zone()) + " " + std::to_string(L.Spid()) + " " +
                   std::to_string(L.Region()) + " " + std::to_string(L.State());
        });
    Watch<GrpRspEventArgs>(
        *this, Client.GroupRspEvent, "GroupRspEvent", [](const GrpRspEventArgs& A) {
            const MsgIGrpRspInfo& I = A.MsgData();
            // The device here is the one in the response data, recorded apart from the one in the
            // key; the two receipt values stand together, as in "1/0".
            return KeyText(A.MessageKey()) + " " + std::to_string(I.DeviceId()) + " " +
                   std::to_string(I.ReadRcpt()) + "/" + std::to_string(I.DeliveryRcpt()) + " " +
                   std::to_string(I.MCR()) + " " + I.MsgStr();
        });
    // This event and the next concern a device and not a message, so their lines begin with the
    // address instead of a key.
    Watch<AliasChngEventArgs>(
        *this, Client.AliasChangedEvent, "AliasChangedEvent",
        [](const AliasChngEventArgs& A) { return std::to_string(A.PAddr()); });
    Watch<AddDataChngEventArgs>(
        *this, Client.AddDataChngEvent, "AddDataChngEvent", [](const AddDataChngEventArgs& A) {
            return std::to_string(A.PAddr()) + " " + std::to_string(A.DataIndex());
        });
}

} // namespace MsgIFacadeTest
