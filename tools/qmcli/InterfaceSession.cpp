// The session of an interface's commands: connection, disconnection, waits, and the library's
// refusals turned into command failures.
#include "qmcli/InterfaceSession.h"

#include "Tavrin/GeneralException.h"
#include "Tavrin/PlatformExceptions.h"
#include "qmcli/CliError.h"

using namespace Tavrin::QuillmorDotNet;

namespace {

// A disconnection once connected waits this long for its outcome.
constexpr auto DisconnectDeadline = std::chrono::seconds(15);

// The exception being handled as the failure of the command What.
[[noreturn]] void ThrowAsCommandFailure(const std::string& What)
{
    try {
        throw;
    } catch (const ParsingException& E) {
        throw CCliError(What + ": the file does not read: " + QmcliCodeText(E.FailCode()) +
                            (E.LineNum() >= 0 && E.LineNum() != 0xFFFFFFFF
                                 ? " at line " + std::to_string(E.LineNum() + 1)
                                 : ""),
                        {{"code", E.FailCode()}});
    } catch (const GeneralException& E) {
        if (E.FailCode() == 0) throw CCliError(What + ": " + E.Message());
        nlohmann::json Detail = {{"code", E.FailCode()}};
        if (const char* NameP = QmcliCodeName(E.FailCode())) Detail["codeName"] = NameP;
        throw CCliError(What + ": " + QmcliCodeText(E.FailCode()), std::move(Detail));
    } catch (const ArgumentException& E) {
        throw CCliError(What + ": " + E.Message(), {{"parameter", E.ParamName()}});
    }
}

} // namespace

CInterfaceSession::CInterfaceSession(std::unique_ptr<QuillmorInterfaceClient> ClientP,
                                     const TriConfig& Config, ModuleType Module,
                                     TransportType Transport)
    : m_Config(Config), m_Events(std::move(ClientP), Module, Transport)
{
}

CInterfaceSession::~CInterfaceSession() = default;

void CInterfaceSession::Connect()
{
    m_Events.ConnectAndWait(m_Config);
}

bool CInterfaceSession::Disconnect()
{
    try {
        m_Events.Client().Disconnect();
    } catch (const std::exception&) {
        return false;
    }
    return WaitFor("DisconnectEvent", DisconnectDeadline).has_value();
}

std::optional<QmcliEvent> CInterfaceSession::WaitFor(const std::string& Name,
                                                     std::chrono::milliseconds Deadline)
{
    const auto Until = std::chrono::steady_clock::now() + Deadline;
    while (std::optional<QmcliEvent> E = m_Events.NextBefore(Until))
        if (E->Name == Name) return E;
    return std::nullopt;
}

void RunInSession(CCliContext& Ctx, const QmcliSessionMaker& Make, const QmcliSessionBody& Body)
{
    const std::string& Command = Ctx.CommandName();
    const size_t FamilyEnd = Command.find(' ');
    const std::string What = Command.substr(FamilyEnd + 1);
    const QmcliGlobalOptions& G = Ctx.Options();
    const CSecret Password = QmcliLoginPassword(G, Command.substr(0, FamilyEnd));
    const CFrameworkScope Framework;
    std::unique_ptr<CInterfaceSession> SessionP;
    try {
        SessionP = Make(G, Password.Text().c_str());
    } catch (const ArgumentOutOfRangeException&) {
        throw CCliError(std::string("module ") + ModuleTypeName(G.Module) + " has no server port");
    }
    Ctx.Log().Write('i',
                    Command + " on " + G.Host + ":" + std::to_string(SessionP->Events().Port()));
    SessionP->Connect();
    try {
        Body(*SessionP, Password);
    } catch (...) {
        SessionP->Disconnect();
        ThrowAsCommandFailure(What);
    }
    if (!SessionP->Disconnect()) Ctx.Output().Warning("the disconnection was not reported");
}
