// Interfaces, trust settings, code texts and the evented client of the commands that connect.
#include "qmcli/ClientSession.h"

#include "Qmf/QmfResultCodes.h"
#include "Tavrin/GeneralException.h"
#include "Tavrin/ModulePorts.h"
#include "Tavrin/QuillmorFramework.h"
#include "Tavrin/QuillmorLog.h"
#include "facade/BareClient.h"
#include "qmcli/CliContext.h"
#include "qmcli/CliError.h"
#include "qmcli/GlobalOptions.h"
#include "qmcli/ValueForms.h"

#include <algorithm>
#include <cstdio>

using namespace Tavrin::QuillmorDotNet;

namespace {

// The answers of a server that refuses a login; any other failure of a connection means that no
// server answered it.
constexpr uint32_t LoginRefusals[] = {
    TriRc::BadAccount,          TriRc::BadVersion,  TriRc::ProtocolNotAvailable, TriRc::NoLoginInfo,
    TriRc::ClientQuotaExceeded, TriRc::SessionBusy, TriRc::TransportMismatch};

// Just the low 32 bits of Code are compared. ConnectAndWait uses the answer to choose between the
// exit codes for a refusal and for a missing connection.
bool IsLoginRefusal(int64_t Code)
{
    return std::find(std::begin(LoginRefusals), std::end(LoginRefusals), uint32_t(Code)) !=
           std::end(LoginRefusals);
}

} // namespace

const std::vector<QmcliInterface>& QmcliInterfaces()
{
    // The list is built on the first call and then kept, so the returned reference stays valid.
    // Its entries point to the configurations in TriConfigs::All and keep their order.
    static const std::vector<QmcliInterface> List = [] {
        std::vector<QmcliInterface> Interfaces;
        for (const TriConfig* ConfigP : TriConfigs::All)
            Interfaces.push_back({ConfigP->NameP, ConfigP});
        return Interfaces;
    }();
    return List;
}

// The environment's settings are applied first and the command line's after them. These settings
// belong to the framework and not to one client, so they have to be in place before a connection
// is made.
void ApplyTrustOptions(const QmcliGlobalOptions& Options)
{
    // Source follows the step in progress, so that the catch below can name the setting that
    // failed.
    std::string Source = "the environment's TLS settings";
    try {
        QuillmorFramework::ApplyTlsEnvironment();
        Source = Options.CaFile;
        if (!Options.CaFile.empty()) QuillmorFramework::SetTlsCaFile(Options.CaFile);
        Source = Options.CaDir;
        if (!Options.CaDir.empty()) QuillmorFramework::SetTlsCaDirectory(Options.CaDir);
        // The option can just turn verification off; without it, whatever the environment set
        // stays in force.
        if (Options.NoVerify) QuillmorFramework::SetTlsVerifyPeer(false);
    } catch (const GeneralException& E) {
        throw CCliError(Source + ": certificate authorities cannot be read (" +
                            QmcliCodeText(E.FailCode()) + ")",
                        QmcliCodeJson(E.FailCode()), QmcliExitUsage);
    }
}

// The user id is tested first, so nobody is asked for a password that could not be used. Besides
// returning the password, this applies the trust options, which a caller therefore need not do
// itself.
CSecret QmcliLoginPassword(const QmcliGlobalOptions& Options, const std::string& Command)
{
    if (Options.User.empty())
        throw CCliError::Usage(Command + " needs a user id (--user or QUILLMOR_USER)");
    std::optional<CSecret> PasswordP = ResolvePassword();
    if (!PasswordP)
        throw CCliError::Usage(std::string("no password: set ") + QmcliPasswordEnvVar +
                               " or run on a terminal");
    ApplyTrustOptions(Options);
    return std::move(*PasswordP);
}

QmcliEvent QmcliEvent::Plain(std::string Name)
{
    QmcliEvent E;
    E.Name = std::move(Name);
    return E;
}

QmcliEvent QmcliEvent::Coded(std::string Name, int64_t Code)
{
    QmcliEvent E = Plain(std::move(Name));
    E.HasCode = true;
    E.Code = Code;
    return E;
}

// Detail follows a code after a blank and a bare name after a colon: name "Echo" with detail "5
// bytes" gives "Echo: 5 bytes", while with a code the code's text stands between them.
std::string QmcliEvent::Text() const
{
    std::string Out = HasCode ? Name + ": " + QmcliCodeText(Code) : Name;
    if (!Reason.empty()) Out += " (" + Reason + ")";
    if (!Detail.empty()) Out += (HasCode ? " " : ": ") + Detail;
    return Out;
}

// Data is the base of the document when it is an object and is dropped otherwise. The event's name
// and reason are written afterwards and replace members of Data with the same keys. Detail appears
// just in the text form.
nlohmann::json QmcliEvent::Json() const
{
    nlohmann::json Doc = Data.is_object() ? Data : nlohmann::json::object();
    Doc["event"] = Name;
    if (HasCode) QmcliAddCode(Doc, Code);
    if (!Reason.empty()) Doc["reason"] = Reason;
    return Doc;
}

CEventedClient::CEventedClient(const TriConfig* ConfigP, const std::string& Host,
                               const std::string& User, const char* PasswordP, ModuleType Module,
                               TransportType Transport)
    : CEventedClient(
          std::make_unique<BareClient>(ConfigP, Host, User, PasswordP, Module, Transport), Module,
          Transport)
{
}

CEventedClient::CEventedClient(std::unique_ptr<QuillmorInterfaceClient> ClientP, ModuleType Module,
                               TransportType Transport)
    : m_ClientP(std::move(ClientP)), m_Module(Module), m_Transport(Transport)
{
    // Subscribing here, before a caller can reach Connect through this object, means that no early
    // event is missed.
    Subscribe();
}

// The returned function holds its own share of the queue, so it may be called from another thread
// and even after this object is gone.
QmcliEventPush CEventedClient::Pusher() const
{
    return [QueueP = m_QueueP](QmcliEvent E) {
        std::lock_guard<std::mutex> Guard(QueueP->Lock);
        QueueP->Events.push_back(std::move(E));
        QueueP->Cv.notify_all();
    };
}

int64_t CEventedClient::Port() const
{
    return ModulePort(m_Module, m_Transport);
}

std::string CEventedClient::ServerText(const TriConfig& Config) const
{
    return m_ClientP->HostName() + ":" + std::to_string(Port()) + " (" + ModuleTypeName(m_Module) +
           " over " + QmcliTransportName(m_Transport) + ", interface " + Config.NameP + ")";
}

nlohmann::json CEventedClient::ServerJson(const TriConfig& Config) const
{
    return {{"host", m_ClientP->HostName()},
            {"port", Port()},
            {"module", QmcliModuleJson(m_Module)},
            {"transport", QmcliTransportName(m_Transport)},
            {"interface", Config.NameP}};
}

void CEventedClient::Subscribe()
{
    // The handlers hold the queue, not this object: a raise that is under way when the client
    // goes may still reach them.
    auto Push = Pusher();
    // Each helper takes an event name and returns the handler for it. The handler keeps the
    // pointer and not a copy of the text, so the name must be a string literal or live as long.
    auto Plain = [Push](const char* NameP) {
        return [Push, NameP](QuillmorClient&, const std::shared_ptr<EventArgs>&) {
            Push(QmcliEvent::Plain(NameP));
        };
    };
    // These events carry a result code and a reason, which ConnectAndWait needs to explain a
    // failure.
    auto Coded = [Push](const char* NameP) {
        return [Push, NameP](QuillmorClient&, const std::shared_ptr<ConnectionEventArgs>& A) {
            QmcliEvent E = QmcliEvent::Coded(NameP, A->ResultCode());
            E.Reason = A->Reason();
            Push(std::move(E));
        };
    };
    m_ClientP->ConnectEvent.Add(Plain("ConnectEvent"));
    m_ClientP->ConnectFailEvent.Add(Coded("ConnectFailEvent"));
    m_ClientP->BreakEvent.Add(Plain("BreakEvent"));
    m_ClientP->ReconnectEvent.Add(Plain("ReconnectEvent"));
    m_ClientP->DisconnectEvent.Add(Coded("DisconnectEvent"));
    m_ClientP->DisconnectFailEvent.Add(Coded("DisconnectFailEvent"));
}

CEventedClient::~CEventedClient() = default;

// Events come out in the order they were pushed, and m_Taken keeps a copy of each. The condition
// is tested before any waiting, so an event already queued is returned even when Until has passed.
std::optional<QmcliEvent> CEventedClient::Take(std::chrono::steady_clock::time_point Until)
{
    std::unique_lock<std::mutex> Guard(m_QueueP->Lock);
    if (!m_QueueP->Cv.wait_until(Guard, Until, [&] { return !m_QueueP->Events.empty(); }))
        return std::nullopt;
    QmcliEvent E = std::move(m_QueueP->Events.front());
    m_QueueP->Events.pop_front();
    m_Taken.push_back(E);
    return E;
}

std::optional<QmcliEvent> CEventedClient::Next(std::chrono::milliseconds Deadline)
{
    return Take(std::chrono::steady_clock::now() + Deadline);
}

// Unlike Take, this gives nothing once Until has passed, even with events queued. A loop over it
// thus ends on time although events keep coming.
std::optional<QmcliEvent> CEventedClient::NextBefore(std::chrono::steady_clock::time_point Until)
{
    if (std::chrono::steady_clock::now() >= Until) return std::nullopt;
    return Take(Until);
}

// The first event decides the outcome: ConnectEvent returns, and any other event throws, as does
// silence until the deadline. A refused login ends with the general failure code, the rest with
// the connection code.
void CEventedClient::ConnectAndWait(const TriConfig& Config, std::chrono::milliseconds Deadline,
                                    const std::function<void(const QmcliEvent&)>& Shown)
{
    m_ClientP->Connect();
    const std::optional<QmcliEvent> First = Next(Deadline);
    nlohmann::json Detail = ServerJson(Config);
    if (!First) {
        char Seconds[32];
        // %g drops needless zeros: 2500 ms is shown as 2.5 and 30000 ms as 30.
        std::snprintf(Seconds, sizeof Seconds, "%g", double(Deadline.count()) / 1000);
        throw CCliError("no answer from " + ServerText(Config) + " within " + Seconds + " s",
                        std::move(Detail), QmcliExitConnection);
    }
    // The caller sees the event before the outcome is judged, so a failure is shown to it too.
    if (Shown) Shown(*First);
    if (First->Name == "ConnectEvent") return;
    QmcliAddCode(Detail, First->Code);
    Detail["events"] = nlohmann::json::array({First->Json()});
    std::string Why = QmcliCodeText(First->Code);
    if (!First->Reason.empty()) {
        Detail["reason"] = First->Reason;
        // The library's reason starts with host and port, which the message names already.
        const std::string Prefix = m_ClientP->HostName() + ":" + std::to_string(Port()) + ": ";
        // With host "box" and port 5000, "box:5000: timed out" is shortened to "timed out". A
        // reason that starts otherwise, or is shorter than the prefix, is kept whole.
        Why += ": " + (First->Reason.compare(0, Prefix.size(), Prefix) == 0
                           ? First->Reason.substr(Prefix.size())
                           : First->Reason);
    }
    // The message names the server already; the refusal's reason only repeats its head.
    if (IsLoginRefusal(First->Code))
        throw CCliError("login refused by " + ServerText(Config) + ": " +
                            QmcliCodeText(First->Code),
                        std::move(Detail));
    // The hint goes into the details and leaves the message alone. It is added for this one code,
    // where the choice of trusted authorities can matter.
    if (uint32_t(First->Code) == TriRc::SecureChannelFailure)
        Detail["hint"] = "to trust the server's certificate authority, give --ca-file FILE, "
                         "--ca-dir DIR or QUILLMOR_TLS_CA_FILE; on a test rig, --no-verify "
                         "turns verification off";
    throw CCliError("cannot connect to " + ServerText(Config) + ": " + Why, std::move(Detail),
                    QmcliExitConnection);
}

std::chrono::milliseconds QmcliConnectDeadline(const TriConfig& Config,
                                               const QmcliGlobalOptions& Options)
{
    // The fraction survives to the millisecond and the rest is cut off: 2.5 s gives 2500 ms,
    // 0.0005 s gives 0.
    if (Options.TimeoutSeconds)
        return std::chrono::milliseconds(int64_t(*Options.TimeoutSeconds * 1000));
    // The wait is 5 s longer than the two protocol limits together: limits of 10000 and 20000 ms
    // would give 35000 ms.
    return std::chrono::milliseconds(Config.ConnectTimeoutMs + Config.LoginTimeoutMs + 5000);
}

// The handler keeps a plain pointer, so the log must outlive it; a null LogP removes the handler.
void QmcliLibraryLogTo(CToolLog* LogP)
{
    if (!LogP) {
        QuillmorLog::SetHandler(nullptr);
        return;
    }
    QuillmorLog::SetHandler([LogP](LogLevel Level, const std::string& Text) {
        LogP->Write(static_cast<char>(Level), Text);
    });
}

// The log is connected before the start, so that lines written while the framework starts reach
// it. A result other than 0 throws, and then the destructor does not run.
CFrameworkScope::CFrameworkScope(std::shared_ptr<CToolLog> LogP) : m_LogP(std::move(LogP))
{
    QmcliLibraryLogTo(m_LogP.get());
    const int64_t Result = QuillmorFramework::StartFramework();
    if (Result != 0)
        throw CCliError("the transport cannot be started (" + QmcliCodeText(Result) + ")",
                        QmcliCodeJson(Result));
}

// The order mirrors the constructor: the framework stops while the log can still take its lines,
// and the handler is removed before m_LogP gives up its share of the log.
CFrameworkScope::~CFrameworkScope()
{
    QuillmorFramework::StopFramework();
    QmcliLibraryLogTo(nullptr);
}
