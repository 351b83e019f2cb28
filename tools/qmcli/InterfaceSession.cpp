// The session of an interface's commands: connection, disconnection, waits, and the library's
// refusals turned into command failures.
#include "qmcli/InterfaceSession.h"

#include "Tavrin/GeneralException.h"
#include "Tavrin/PlatformExceptions.h"
#include "qmcli/CliError.h"
#include "qmcli/ValueForms.h"

using namespace Tavrin::QuillmorDotNet;

namespace {

// A disconnection once connected waits this long for its outcome.
constexpr auto DisconnectDeadline = std::chrono::seconds(15);

// The exception being handled as the failure of the command What.
[[noreturn]] void ThrowAsCommandFailure(const std::string& What)
{
    // Call this only from inside a catch block: the bare throw raises the current exception again
    // to sort it by type, and with none active it ends the program. An exception that no handler
    // here matches goes on to the caller unchanged.
    try {
        throw;
    } catch (const ParsingException& E) {
        throw CCliError(What + ": the file does not read: " + QmcliCodeText(E.FailCode()) +
                            (E.LineNum() >= 0 && E.LineNum() != 0xFFFFFFFF
                                 ? " at line " + std::to_string(E.LineNum() + 1)
                                 : ""),
                        QmcliCodeJson(E.FailCode()));
    } catch (const GeneralException& E) {
        // With code 0 there is no code to report, so the message stands in and the error carries
        // no JSON details.
        if (E.FailCode() == 0) throw CCliError(What + ": " + E.Message());
        throw CCliError(What + ": " + QmcliCodeText(E.FailCode()), QmcliCodeJson(E.FailCode()));
    } catch (const ArgumentException& E) {
        throw CCliError(What + ": " + E.Message(), {{"parameter", E.ParamName()}});
    }
}

} // namespace

// Config is kept as a reference and must outlive the session, while the client's ownership passes
// to m_Events.
CInterfaceSession::CInterfaceSession(std::unique_ptr<QuillmorInterfaceClient> ClientP,
                                     const TriConfig& Config, ModuleType Module,
                                     TransportType Transport)
    : m_Config(Config), m_Events(std::move(ClientP), Module, Transport)
{
}

CInterfaceSession::~CInterfaceSession() = default;

void CInterfaceSession::Connect(std::chrono::milliseconds Deadline)
{
    m_Events.ConnectAndWait(m_Config, Deadline);
}

bool CInterfaceSession::Disconnect()
{
    try {
        m_Events.Client().Disconnect();
    } catch (const std::exception&) {
        // When the call itself throws, the result is false at once, without waiting out the
        // deadline.
        return false;
    }
    return WaitFor("DisconnectEvent", DisconnectDeadline).has_value();
}

std::optional<QmcliEvent> CInterfaceSession::WaitFor(const std::string& Name,
                                                     std::chrono::milliseconds Deadline)
{
    // The end is fixed once, so events of other names do not lengthen the wait: with 15 seconds,
    // one arriving after 10 leaves 5.
    const auto Until = std::chrono::steady_clock::now() + Deadline;
    while (std::optional<QmcliEvent> E = m_Events.NextBefore(Until))
        if (E->Name == Name) return E;
    return std::nullopt;
}

void RunInSession(CCliContext& Ctx, const char* InterfaceP, const QmcliSessionMaker& Make,
                  const QmcliSessionBody& Body)
{
    const std::string& Command = Ctx.CommandName();
    // For "ssi files get" this is 3, giving the family "ssi" and, from position 4, "files get".
    // Without a space it is npos, and npos + 1 wraps to 0, so both parts are the whole name.
    const size_t FamilyEnd = Command.find(' ');
    // Taken outside the try block, so an exception from making the session or logging in is not
    // reworded here.
    const CSessionPool::Taken S =
        Ctx.Sessions().Take(Ctx.Options(), Command.substr(0, FamilyEnd), InterfaceP, Make);
    Ctx.Log().Write('i', Command + " on " + Ctx.Options().Host + ":" +
                             std::to_string(S.Session.Events().Port()));
    try {
        Body(S.Session, S.Password);
    } catch (...) {
        ThrowAsCommandFailure(Command.substr(FamilyEnd + 1));
    }
}
