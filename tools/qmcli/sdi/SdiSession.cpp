// The status display client of the qmcli commands, and its events as text and JSON.
#include "qmcli/sdi/SdiSession.h"

#include "Tavrin/GeneralException.h"
#include "Tavrin/SdiLogMsg.h"
#include "Tavrin/SdiUpdate.h"
#include "qmcli/Output.h"
#include "qmcli/ValueForms.h"

#include <cstdio>

using namespace Tavrin::QuillmorDotNet;

namespace {

// The update's value as JSON: a number, true or false, a text, or bytes in hexadecimal.
nlohmann::json ValueJson(const SdiUpdate& U, SdiStatisticType Type)
{
    // There is no default case: binary data, and a type outside the listed ones, go on to the
    // hexadecimal form below.
    switch (Type) {
    case SdiStatisticType::TypeDouble:
        return U.Double();
    case SdiStatisticType::TypeInt:
        return U.Int();
    case SdiStatisticType::TypeBool:
        return U.Bool();
    case SdiStatisticType::TypeString:
    case SdiStatisticType::TypeText:
        return U.String();
    case SdiStatisticType::TypeData:
        break;
    }
    std::string Hex;
    for (const uint8_t Byte : U.Data()) {
        // Two digits and the terminating null. The format pads with a zero, so the byte 10 gives
        // "0a" and each byte keeps two places.
        char Two[3];
        std::snprintf(Two, sizeof Two, "%02x", Byte);
        Hex += Two;
    }
    return Hex;
}

// Builds both forms of an update: Data for JSON and Detail for the text line. An update whose
// value cannot be read still gives an event, with its page and field numbers.
QmcliEvent UpdateEvent(const SdiUpdate& U)
{
    QmcliEvent E = QmcliEvent::Plain("UpdateListEvent");
    E.Data = {{"pageNum", U.PageNum()}, {"fieldNum", U.FieldNum()}};
    try {
        const SdiStatisticType Type = U.Type();
        // The type is stored before the value is read. If reading the value then throws, the
        // handler sets both to null, so no type is left without its value.
        E.Data["type"] = QmcliEnumJson(SdiStatisticTypeNames, Type);
        E.Data["value"] = ValueJson(U, Type);
    } catch (const WrongValueTypeException&) {
        // A value the public classes cannot read (an unsigned one).
        E.Data["type"] = nullptr;
        E.Data["value"] = nullptr;
    }
    // Taken after the try block, when the value is there in either case.
    const nlohmann::json& V = E.Data["value"];
    // Strings are used as they are, since dump would put them in quotes; other values are dumped,
    // so an unreadable one shows as null. Page 3, field 7 with the value 12 gives "page 3 field 7
    // = 12".
    E.Detail = "page " + std::to_string(U.PageNum()) + " field " + std::to_string(U.FieldNum()) +
               " = " + COutput::Printable(V.is_string() ? V.get<std::string>() : V.dump());
    return E;
}

QmcliEvent MessageEvent(const SdiLogMsg& M)
{
    QmcliEvent E = QmcliEvent::Plain("MsgListEvent");
    // The level is a character code. Codes from 32 to 126 are kept as a one-letter string and
    // others become an empty one, which keeps control characters and invalid UTF-8 out of the
    // output.
    const char Level = char(M.Level());
    E.Data = {{"fileNum", M.FileNum()},
              {"seqN", QmcliUnsigned32(M.SeqN())},
              {"time", QmcliTimeJson(QmcliUnsigned32(M.Timestamp()))},
              {"level", Level >= ' ' && Level < 127 ? std::string(1, Level) : std::string()},
              {"text", M.Message()}};
    // The text line takes the message through Printable, while the JSON above holds it unchanged.
    E.Detail = "file " + std::to_string(M.FileNum()) + " #" + std::to_string(M.SeqN()) + " " +
               QmcliLocalTime(QmcliUnsigned32(M.Timestamp())) + " " +
               E.Data["level"].get<std::string>() + " " + COutput::Printable(M.Message());
    return E;
}

} // namespace

std::unique_ptr<SdiClient> SdiInterface::MakeClient(const std::string& Host,
                                                    const std::string& User, const char* PasswordP,
                                                    ModuleType Module, TransportType Transport)
{
    return std::make_unique<SdiClient>(Host, User, PasswordP, Module, Transport);
}

// Each handler keeps its own copy of Push, because it runs when the client raises an event, long
// after this call and its reference parameter have ended.
void SdiInterface::QueueEvents(SdiClient& Client, const QmcliEventPush& Push)
{
    Client.UpdateListEvent.Add(
        [Push](SdiClient&, const std::shared_ptr<SdiClient::UpdateListEventArgs>& A) {
            // The update is turned into an event inside the handler, so what is queued holds its
            // own values and does not need the arguments any more.
            Push(UpdateEvent(A->Update()));
        });
    Client.MsgListEvent.Add(
        [Push](SdiClient&, const std::shared_ptr<SdiClient::MsgListEventArgs>& A) {
            Push(MessageEvent(A->LogMsg()));
        });
    // Closings have no value to convert, so these events carry just the number of the page or
    // file.
    Client.PageCloseEvent.Add(
        [Push](SdiClient&, const std::shared_ptr<SdiClient::PageCloseEventArgs>& A) {
            QmcliEvent E = QmcliEvent::Plain("PageCloseEvent");
            E.Data["pageNum"] = A->PageNum();
            E.Detail = "page " + std::to_string(A->PageNum());
            Push(std::move(E));
        });
    Client.FileCloseEvent.Add(
        [Push](SdiClient&, const std::shared_ptr<SdiClient::FileCloseEventArgs>& A) {
            QmcliEvent E = QmcliEvent::Plain("FileCloseEvent");
            E.Data["fileNum"] = A->FileNum();
            E.Detail = "file " + std::to_string(A->FileNum());
            Push(std::move(E));
        });
}
