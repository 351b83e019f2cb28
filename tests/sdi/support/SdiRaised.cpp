// The record of a status display client's events.
#include "sdi/support/SdiRaised.h"

#include <cstdio>

using namespace Tavrin::QuillmorDotNet;

namespace SdiTest {

// The name of the type and a space come first, then the value. Doubles go through %g, so 1.5 stays
// "1.5" where std::to_string would give "1.500000".
std::string UpdateValue(const SdiUpdate& Update)
{
    const SdiStatisticType Type = Update.Type();
    std::string Text = std::string(QmfEnumName(SdiStatisticTypeNames, Type)) + " ";
    char Buf[32];
    switch (Type) {
    case SdiStatisticType::TypeDouble:
        std::snprintf(Buf, sizeof Buf, "%g", Update.Double());
        return Text + Buf;
    case SdiStatisticType::TypeInt:
        return Text + std::to_string(Update.Int());
    case SdiStatisticType::TypeBool:
        return Text + (Update.Bool() ? "true" : "false");
    case SdiStatisticType::TypeString:
        return Text + Update.String();
    // Takes byte data and any type without a case above. Empty data leaves just the name and the
    // space.
    default:
        for (uint8_t Byte : Update.Data()) {
            std::snprintf(Buf, sizeof Buf, "%02x", Byte);
            Text += Buf;
        }
        return Text;
    }
}

// The base is given the client for the connection events, and the handlers added here turn the
// client's own events into lines as they are raised. They capture this, so they may run only while
// the record exists.
CSdiRaised::CSdiRaised(SdiClient& Client) : CRaisedLines(Client)
{
    Client.UpdateListEvent.Add(
        [this](SdiClient&, const std::shared_ptr<SdiClient::UpdateListEventArgs>& A) {
            // The arguments carry a single update, so one event makes one line.
            const SdiUpdate& U = A->Update();
            Add("UpdateListEvent " + std::to_string(U.PageNum()) + "." +
                std::to_string(U.FieldNum()) + " " + UpdateValue(U));
        });
    Client.MsgListEvent.Add(
        [this](SdiClient&, const std::shared_ptr<SdiClient::MsgListEventArgs>& A) {
            const SdiLogMsg& M = A->LogMsg();
            // The text comes last because it can hold spaces itself; the fields before it are
            // plain numbers.
            Add("MsgListEvent " + std::to_string(M.FileNum()) + " " +
                std::to_string(M.Timestamp()) + " " + std::to_string(M.SeqN()) + " " +
                std::to_string(M.Timebase()) + " " + std::to_string(M.Level()) + " " + M.Message());
        });
    Client.PageCloseEvent.Add(
        [this](SdiClient&, const std::shared_ptr<SdiClient::PageCloseEventArgs>& A) {
            Add("PageCloseEvent " + std::to_string(A->PageNum()));
        });
    Client.FileCloseEvent.Add(
        [this](SdiClient&, const std::shared_ptr<SdiClient::FileCloseEventArgs>& A) {
            Add("FileCloseEvent " + std::to_string(A->FileNum()));
        });
}

} // namespace SdiTest
