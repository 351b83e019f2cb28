// qmcli demo: the simulator and a client in this one process: qmsim starts on a free loopback
// address, and the client walks through what the library offers, printing each step: the
// connection and its events, a system file fetched, edited and put back, alarms raised and
// cleared, a message to a simulated device with its delivery report and the device's answers, a
// status page watched while a message is sent, an account and a device provisioned, logins on
// every module port, and the billing records of the first message.
#include "Tavrin/CfgNode.h"
#include "Tavrin/CfgValue.h"
#include "Tavrin/GeneralException.h"
#include "Tavrin/ModulePorts.h"
#include "Tavrin/QmModuleDir.h"
#include "Tavrin/QuillmorFramework.h"
#include "qmcli/CliContext.h"
#include "qmcli/CliError.h"
#include "qmcli/ClientSession.h"
#include "qmcli/Commands.h"
#include "qmcli/ValueForms.h"
#include "qmcli/bdi/BdiBatch.h"
#include "qmcli/bdi/BdiRecordForms.h"
#include "qmcli/bdi/BdiSession.h"
#include "qmcli/cmi/MsgSession.h"
#include "qmcli/cmi/MsgValueForms.h"
#include "qmcli/dpi/DpiSession.h"
#include "qmcli/sdi/SdiSession.h"
#include "qmcli/ssi/SsiSession.h"
#include "qmcli/ssi/SsiValueText.h"
#include "qmsim/CSimHost.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <thread>

using namespace Tavrin::QuillmorDotNet;

namespace {

// Walks through a fixed sequence of numbered steps against a simulator in the same process and
// ends at the first step that fails. CDemo::Run sets the order: transport, simulator, trust, then
// the clients. Step wraps the work, collecting what Say and the Expect functions report in
// m_Current and appending it to m_Steps, from which the JSON result is built. Library events are
// taken from each client's queue, while the simulator's lines come in through a callback and are
// kept under m_SimLock. The billing step needs the message key that the messaging steps return.
constexpr const char* DemoUserP = "demo";
// Limits one event in Expect and ExpectQuietly, but the whole search in ExpectFrom, however many
// events pass meanwhile.
constexpr auto EventDeadline = std::chrono::seconds(15);

// A directory for the simulator's files, removed again at the end.
class CScratchDir
{
public:
    CScratchDir()
    {
        const char* BaseP = std::getenv("TMPDIR");
        // mkdtemp replaces the six X characters in place, so the template has to be a writable
        // string, and afterwards it holds the real path. An unset or empty TMPDIR gives
        // "/tmp/qmdemoXXXXXX".
        std::string Template = std::string(BaseP && *BaseP ? BaseP : "/tmp") + "/qmdemoXXXXXX";
        if (!::mkdtemp(Template.data())) throw CCliError("cannot make a temporary directory");
        m_Path = Template;
    }
    ~CScratchDir()
    {
        // The overload with an error code reports file system errors there instead of throwing,
        // which matters because an exception leaving a destructor ends the program.
        std::error_code Ignored;
        std::filesystem::remove_all(m_Path, Ignored);
    }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

class CDemo
{
public:
    explicit CDemo(CCliContext& Ctx) : m_Ctx(Ctx) {}

    void Run();

private:
    // Prints "N. Title", runs Body, and records the step with what it reported.
    void Step(const std::string& Title, const std::function<void()>& Body);
    void Say(const std::string& Text);
    // Waits for the client's next event, shows it and fails the step unless it is Expected.
    QmcliEvent Expect(CEventedClient& Client, const std::string& Expected);
    // Takes the session's events until one named Name (empty: any) that Match accepts, showing each
    // but the files' monitoring events, which are counted in *MonitoredP, and answering the
    // server's requests with success.
    QmcliEvent ExpectFrom(CInterfaceSession& Session, const std::string& Name,
                          const std::function<bool(const QmcliEvent&)>& Match,
                          size_t* MonitoredP = nullptr);
    // A system file fetched, edited and put back, and alarms raised and cleared.
    void SystemStatusSteps();
    // A message to a simulated device, its delivery report and the device's answers; the
    // message's key.
    MsgIMessageKey MessagingSteps();
    // The billing records of the message Key, fetched and shown.
    void BillingStep(const MsgIMessageKey& Key);
    // A status page watched while a message is sent.
    void StatusDisplaySteps();
    // An account and a device provisioned and the device read back.
    void ProvisioningSteps();
    // A session of InterfaceT as the demo's user on System over TCP, connected.
    template <typename InterfaceT> std::unique_ptr<TInterfaceSession<InterfaceT>> Connected()
    {
        // Needs m_HostP and m_Password, so it can be used only after the simulator's step. The
        // deadline is worked out from the interface's own protocol settings, and --timeout applies
        // to it as well.
        auto SessionP = std::make_unique<TInterfaceSession<InterfaceT>>(
            m_HostP->Address(), DemoUserP, m_Password.c_str(), ModuleType::System,
            TransportType::Tcp);
        SessionP->Connect(QmcliConnectDeadline(*InterfaceT::ConfigP, m_Ctx.Options()));
        return SessionP;
    }
    // The step that disconnects the session of the client ClientP names.
    template <typename SessionT>
    void DisconnectStep(const char* ClientP, std::unique_ptr<SessionT>& SessionP)
    {
        // The session is released inside the step and the caller's pointer is left null, so a
        // reference taken earlier from its Client() must not be used after this call.
        Step(std::string("Disconnect the ") + ClientP, [&] {
            if (!SessionP->Disconnect()) throw CCliError("no DisconnectEvent came");
            Say("DisconnectEvent");
            SessionP.reset();
        });
    }
    // The same without showing it; the failure names the module and port.
    void ExpectQuietly(CEventedClient& Client, const std::string& Expected);
    size_t SimulatorLineCount()
    {
        // The simulator's callback appends to the same list, so even reading its size takes the
        // lock.
        std::lock_guard<std::mutex> Guard(m_SimLock);
        return m_SimulatorLines.size();
    }
    // A client of the system status protocol for the simulator.
    std::unique_ptr<CEventedClient> NewClient(ModuleType Module, TransportType Transport,
                                              const std::string& Password);

    CCliContext& m_Ctx;
    std::unique_ptr<CSimHost> m_HostP;
    std::string m_Password;
    // Set by the steps and read in the simulator's callback, hence atomic. It silences only the
    // printing; the lines are still recorded and counted.
    std::atomic<bool> m_QuietSimulator{false};
    nlohmann::json m_Steps = nlohmann::json::array();
    // The record of the step in progress. Step replaces it at the start and copies it into m_Steps
    // at the end.
    nlohmann::json m_Current;
    nlohmann::json m_SimulatorLines = nlohmann::json::array();
    // Guards m_SimulatorLines, which the simulator's callback fills while the steps run.
    std::mutex m_SimLock;
};

// Prints the text indented under the step's title and keeps it in the step's record. Called
// between steps it would still print, but the text would miss the result, since m_Current has
// already been copied by then.
void CDemo::Say(const std::string& Text)
{
    m_Ctx.Output().Line("    " + Text);
    m_Current["said"].push_back(Text);
}

void CDemo::Step(const std::string& Title, const std::function<void()>& Body)
{
    // The number counts finished steps, because a record is appended only after Body returns: with
    // four records stored, the next step is number 5.
    const size_t Number = m_Steps.size() + 1;
    m_Ctx.Output().Line(std::to_string(Number) + ". " + Title);
    m_Current = {{"step", Number}, {"title", Title}, {"said", nlohmann::json::array()}};
    try {
        Body();
    } catch (const CCliError& E) {
        // Names the step in front of the message, as in "step 5 (Disconnect): ...", and passes the
        // detail on. Throwing from here is what ends the demo, so later steps can rely on what
        // earlier ones set up.
        throw CCliError("step " + std::to_string(Number) + " (" + Title + "): " + E.what(),
                        E.Detail());
    } catch (const std::exception& E) {
        throw CCliError("step " + std::to_string(Number) + " (" + Title + "): " + E.what());
    }
    m_Steps.push_back(m_Current);
}

// Takes exactly one event and does not search: an event with another name fails the step. It is
// shown and recorded before it is judged, so the output also contains the event that caused the
// failure.
QmcliEvent CDemo::Expect(CEventedClient& Client, const std::string& Expected)
{
    const std::optional<QmcliEvent> E = Client.Next(EventDeadline);
    if (!E) throw CCliError("no " + Expected + " came");
    Say(E->Text());
    // The first push_back creates the "events" array, so a step that saw no events has no such
    // member.
    m_Current["events"].push_back(E->Json());
    if (E->Name != Expected) throw CCliError("expected " + Expected + ", got " + E->Text());
    return *E;
}

std::unique_ptr<CEventedClient> CDemo::NewClient(ModuleType Module, TransportType Transport,
                                                 const std::string& Password)
{
    // The protocol is that of ssi for whichever module is given, as these clients only log in and
    // out. Nothing is connected until the caller calls Connect().
    return std::make_unique<CEventedClient>(&TriConfigs::Ssi, m_HostP->Address(), DemoUserP,
                                            Password.c_str(), Module, Transport);
}

// Events that do not match are consumed, so a later call cannot find them. A caller waiting for
// several events in no fixed order therefore has to collect them in Match, as the PutFile step
// does, or accept any of them, as the messaging steps do.
QmcliEvent CDemo::ExpectFrom(CInterfaceSession& Session, const std::string& Name,
                             const std::function<bool(const QmcliEvent&)>& Match,
                             size_t* MonitoredP)
{
    // One limit for the whole search, so a stream of events that do not match cannot prolong the
    // wait.
    const auto Until = std::chrono::steady_clock::now() + EventDeadline;
    for (;;) {
        const std::optional<QmcliEvent> E = Session.Events().NextBefore(Until);
        if (!E) throw CCliError("no " + Name + " came");
        if (E->Name == "FileEvent" &&
            E->Data["action"]["value"] == uint32_t(SsiFileAction::FileMon)) {
            // These events never reach Match and are not recorded; without a counter they are
            // simply dropped.
            if (MonitoredP) ++*MonitoredP;
            continue;
        }
        Say(E->Text());
        m_Current["events"].push_back(E->Json());
        // Answered before the match is tested, so a request that arrives while another event is
        // awaited does not stay unanswered at the server.
        if (E->Answer) E->Answer(0);
        if ((Name.empty() || E->Name == Name) && Match(*E)) return *E;
    }
}

void CDemo::SystemStatusSteps()
{
    // Kept outside the steps because each of them runs as its own lambda while the session lasts
    // from the first to the last.
    std::unique_ptr<CSsiSession> SessionP;
    Step("Connect an SsiClient and watch files and alarms: MonitorFileEvents(true), "
         "MonitorNewAlarmEvents(true)",
         [&] {
             SessionP = Connected<SsiInterface>();
             SsiClient& C = SessionP->Client();
             C.MonitorFileEvents(true);
             C.MonitorNewAlarmEvents(true);
             Say("computer index " + std::to_string(C.GetComputerIndex()) + ", user group " +
                 QmfEnumName(SsiUserGroupNames, C.VerifyUserAccessGroup()));
         });
    // Valid only because the step above has connected the session; a failure there would have
    // thrown and this line would not be reached.
    SsiClient& Client = SessionP->Client();
    std::unique_ptr<CfgFile> FileP;
    int64_t Version = 0;
    Step("Fetch the system file 'system' and lock it: GetFile(\"system\", true)", [&] {
        // The file and its version are kept for the next two steps: one edits this same object,
        // the other compares versions.
        FileP = Client.GetFile("system", true);
        Version = FileP->DataVersion();
        size_t Modules = 0;
        if (std::unique_ptr<CfgNode> ModulesP = FileP->Root()->GetChild("modules"))
            for (auto M = ModulesP->FirstChild(); M; M = ModulesP->NextChild())
                ++Modules;
        Say("'" + FileP->Name() + "', data version " + std::to_string(Version) + ", " +
            std::to_string(Modules) + " modules");
        QmModuleDir Dir;
        Dir.GetModules(&Client);
        Say("QmModuleDir: Core runs on " +
            (Dir.CoreHosts().empty() ? std::string("no host") : Dir.CoreHosts().front()));
    });
    Step("Edit it and put it back, releasing the lock: PutFile(file, true)", [&] {
        FileP->Root()->AddValue("motd")->SetString("Hello from the demo");
        // The second argument releases the lock that the fetch took, so a change and a release are
        // both to be expected as events.
        Client.PutFile(FileP.get(), true);
        // The lock taken by the fetch is reported first; then the change and the release.
        size_t Monitored = 0;
        // Gathers the actions reported for 'system' until both the change and the release are in
        // it, whichever comes first. If the lock's event arrives first, its action goes into the
        // set as well but does not end the wait.
        std::set<uint32_t> Seen;
        ExpectFrom(
            *SessionP, "FileEvent",
            [&](const QmcliEvent& E) {
                if (E.Data["file"] == "system")
                    Seen.insert(E.Data["action"]["value"].get<uint32_t>());
                return Seen.count(uint32_t(SsiFileAction::FileMod)) &&
                       Seen.count(uint32_t(SsiFileAction::FileRel));
            },
            &Monitored);
        Say(std::to_string(Monitored) + " files were reported when the watch began");
    });
    Step("Fetch it again: the edit is there, with the next data version", [&] {
        const std::unique_ptr<CfgFile> AgainP = Client.GetFile("system", false);
        const std::unique_ptr<CfgValue> MotdP = AgainP->Root()->GetValue("motd");
        if (!MotdP) throw CCliError("the edit is not in the file");
        Say("motd = \"" + MotdP->String() + "\", data version " +
            std::to_string(AgainP->DataVersion()) + " (was " + std::to_string(Version) + ")");
        // Only a higher number passes: after version 7 the second fetch has to give 8 or more, and
        // 7 again fails the step.
        if (AgainP->DataVersion() <= Version) throw CCliError("the data version did not rise");
    });
    // Empty until the alarm has been raised. The clearing step may dereference it because a
    // failure in the raising step ends the demo first.
    std::optional<AlarmKey> Raised;
    Step("Raise a test alarm: SetTestAlarm(SsiAlarmLevel::Major)", [&] {
        Client.SetTestAlarm(SsiAlarmLevel::Major);
        const QmcliEvent E = ExpectFrom(*SessionP, "AlarmEvent", [](const QmcliEvent& E) {
            return !E.Data["alarms"].empty() &&
                   E.Data["alarms"][0]["level"]["value"] == uint32_t(SsiAlarmLevel::Major);
        });
        // The list is read once the event has come, and its first alarm is taken as the one
        // raised; the comparison of the keys below confirms that.
        const std::vector<SsiAlarmData> Alarms = Client.GetCurrentAlarms();
        if (Alarms.empty()) throw CCliError("GetCurrentAlarms() lists no alarm");
        Raised = Alarms.front().Key();
        // The event's numbers come sign-extended from the library; shown, they are the list's.
        const nlohmann::json Listed = SsiAlarmJson(Alarms.front());
        if (Listed["key"] != E.Data["alarms"][0]["key"])
            throw CCliError("AlarmEvent and GetCurrentAlarms() name different alarms");
        Say("AlarmEvent and GetCurrentAlarms() name the same alarm, " + SsiKeyText(Listed));
        Say(std::to_string(Alarms.size()) + " alarm(s) current: " + SsiAlarmText(Listed));
    });
    Step("Clear it: ClearAlarm(key)", [&] {
        // Clearing is reported as another AlarmEvent, this time with the level Clear, so the wait
        // tests the level and not only the name.
        Client.ClearAlarm(*Raised);
        ExpectFrom(*SessionP, "AlarmEvent", [](const QmcliEvent& E) {
            return !E.Data["alarms"].empty() &&
                   E.Data["alarms"][0]["level"]["value"] == uint32_t(SsiAlarmLevel::Clear);
        });
        const size_t Left = Client.GetCurrentAlarms().size();
        Say(std::to_string(Left) + " alarm(s) current");
        // The demo counts on its test alarm being the only one: any other current alarm would fail
        // this step too.
        if (Left != 0) throw CCliError("the alarm is still there");
    });
    DisconnectStep("SsiClient", SessionP);
}

void CDemo::ProvisioningSteps()
{
    std::unique_ptr<CDpiSession> SessionP;
    Step("Connect a DpiClient and provision an account and a device of it: "
         "AddAccount(accounts), AddDevice(devices)",
         [&] {
             SessionP = Connected<DpiInterface>();
             DpiClient& C = SessionP->Client();
             DpiAccountCltn Accounts(1);
             const auto Account = Accounts.AddRow();
             Account->SetAccountId(50);
             Account->SetName("Demo Rescue");
             Account->SetOwner(DemoUserP);
             C.AddAccount(&Accounts);
             DpiDeviceCltn Devices(1);
             const auto Device = Devices.AddRow();
             Device->SetDeviceId(5001);
             // Ties the device to account 50, which is why the account is added first. The next
             // step counts devices by the same number.
             Device->SetAcctKey(50);
             Device->SetLastName("Rescue-1");
             Device->SetSerialNum("SN5001");
             C.AddDevice(&Devices);
             Say("account 50 and device 5001 added");
         });
    Step("Read the device back and count the account's devices: GetDevice(5001), "
         "GetNumDevicesForAcct(50)",
         [&] {
             DpiClient& C = SessionP->Client();
             const auto Row = C.GetDevice(5001)->Row(0);
             Say("device " + std::to_string(Row->DeviceId()) + ": " + Row->LastName() +
                 ", account " + std::to_string(Row->AcctKey()) + ", serial " + Row->SerialNum());
             Say("account 50 has " + std::to_string(C.GetNumDevicesForAcct(50)) + " device(s)");
         });
    DisconnectStep("DpiClient", SessionP);
}

MsgIMessageKey CDemo::MessagingSteps()
{
    std::unique_ptr<CMsgSession> SessionP;
    // Holds zeros until QPMsg returns the real key; the steps that follow and the caller's billing
    // step identify the message by it.
    MsgIMessageKey Key(0, 0);
    Step("Connect a MsgIClient and send a message to the simulated device 1001, asking for a "
         "read receipt and a choice: QPMsg(head, payload)",
         [&] {
             SessionP = Connected<MsgInterface>();
             MsgIClient& C = SessionP->Client();
             Say("device 1001 is '" + C.GetDeviceAlias(1001).Data() + "'");
             MsgIMsgInfo Info;
             Info.SetMsgType(MsgIMsgType::Fwd_Alphanumeric);
             // The two flags ask for the read receipt and the choice that the third step waits
             // for.
             Info.SetFlags(MsgIMsgFlag::NotifyUponRead | MsgIMsgFlag::MultipleChoice);
             const MsgIMsgHead Head(1001, Info);
             const std::string Text = "Can you take the 3 o'clock call?";
             const std::vector<uint8_t> Payload(Text.begin(), Text.end());
             Key = C.QPMsg(&Head, &Payload);
             Say("message key " + MsgKeyText(Key));
         });
    // Captures Key by reference and compares its JSON form with the event's, so events about other
    // messages are passed over.
    auto About = [&Key](const QmcliEvent& E) { return E.Data["messageKey"] == MsgKeyJson(Key); };
    Step("Its delivery report comes as MsgDeliveredEvent, answered through its responder",
         [&] { ExpectFrom(*SessionP, "MsgDeliveredEvent", About); });
    Step("The device reads it, chooses and answers: MsgXStatusEvent, MCREvent, LongRspEvent", [&] {
        // The three events may come in any order, so the name given to ExpectFrom is empty and the
        // set decides. Each match removes its name: after MCREvent two names are left, and a
        // second MCREvent would be shown but no longer counted. Every call has a fresh 15 seconds.
        std::set<std::string> Left = {"MsgXStatusEvent", "MCREvent", "LongRspEvent"};
        while (!Left.empty())
            Left.erase(ExpectFrom(*SessionP, "", [&](const QmcliEvent& E) {
                           return About(E) && Left.count(E.Name);
                       }).Name);
    });
    DisconnectStep("MsgIClient", SessionP);
    return Key;
}

void CDemo::BillingStep(const MsgIMessageKey& Key)
{
    const std::string Msg = MsgKeyText(Key);
    Step("Connect a BdiClient and fetch the billing records of message " + Msg + ": GetNext(128)",
         [&] {
             auto SessionP = Connected<BdiInterface>();
             // Every record waiting is fetched; those of other traffic are counted, not shown.
             nlohmann::json Mine = nlohmann::json::array();
             size_t Fetched = 0;
             // Fetches at least once and goes on while a batch reports Overflow: the values true,
             // true, false make three fetches. Taking only the first batch could miss the records
             // of this message.
             for (bool More = true; More;) {
                 const BdiBatch B = BdiFetchBatch(SessionP->Client(), 128);
                 Fetched += B.Records.size();
                 // Records are matched by the key's text form, so Msg has to come from MsgKeyText,
                 // the form in which the records carry it.
                 for (const nlohmann::json& R : B.Records)
                     if (R["msg"] == Msg) Mine.push_back(R);
                 More = B.Overflow;
             }
             Say(std::to_string(Mine.size()) + " of the " + std::to_string(Fetched) +
                 " records waiting are of message " + Msg + ":");
             Say(BdiTableHeader());
             bool Delivered = false;
             for (const nlohmann::json& R : Mine) {
                 Say(BdiTableRow(R));
                 // Stays true once a delivery record has been seen, whatever records follow it.
                 Delivered = Delivered || R["eventId"] == "delivered";
             }
             m_Current["records"] = Mine;
             if (!Delivered) throw CCliError("no record of its delivery");
             // Last, so that the simulator's line of the ended session follows the table.
             if (!SessionP->Disconnect()) throw CCliError("no DisconnectEvent came");
         });
}

void CDemo::StatusDisplaySteps()
{
    std::unique_ptr<CSdiSession> SessionP;
    int64_t PageNum = 0;
    int64_t Accepted = 0;
    int64_t Delivered = 0;
    // The update of a field of the page, whose value Check accepts.
    auto Field = [&PageNum](int64_t FieldNum, const std::function<bool(int64_t)>& Check) {
        // FieldNum and Check are copied because the returned function outlives this call. PageNum
        // is captured by reference, so it is read as the subscription has set it. The value's type
        // is tested before it is converted, and an update without an integer just does not match.
        return [&PageNum, FieldNum, Check](const QmcliEvent& E) {
            return E.Data["pageNum"] == PageNum && E.Data["fieldNum"] == FieldNum &&
                   E.Data["value"].is_number_integer() && Check(E.Data["value"].get<int64_t>());
        };
    };
    Step("Connect an SdiClient and watch the status page 'messages': PageSubscribe(\"messages\")",
         [&] {
             SessionP = Connected<SdiInterface>();
             PageNum = SessionP->Client().PageSubscribe("messages");
             Say("page " + std::to_string(PageNum) +
                 ": field 1 counts the messages accepted, field 3 those delivered");
             // The first update of each field after subscribing gives the starting count, so any
             // value is accepted here.
             Accepted = ExpectFrom(*SessionP, "UpdateListEvent", Field(1, [](int64_t) {
                            return true;
                        })).Data["value"];
             Delivered = ExpectFrom(*SessionP, "UpdateListEvent", Field(3, [](int64_t) {
                             return true;
                         })).Data["value"];
         });
    Step("Send a message with a MsgIClient while watching: the page counts it, then its delivery",
         [&] {
             std::unique_ptr<CMsgSession> SenderP = Connected<MsgInterface>();
             MsgIMsgInfo Info;
             Info.SetMsgType(MsgIMsgType::Fwd_Alphanumeric);
             const MsgIMsgHead Head(1001, Info);
             const std::string Text = "Status page demo";
             const std::vector<uint8_t> Payload(Text.begin(), Text.end());
             Say("message key " + MsgKeyText(SenderP->Client().QPMsg(&Head, &Payload)));
             // Waits for exactly one more than the starting count: if the page showed 1 accepted
             // message, only an update to 2 matches. This holds as long as no other message is
             // sent meanwhile.
             ExpectFrom(*SessionP, "UpdateListEvent",
                        Field(1, [&](int64_t V) { return V == Accepted + 1; }));
             ExpectFrom(*SessionP, "UpdateListEvent",
                        Field(3, [&](int64_t V) { return V == Delivered + 1; }));
             SessionP->Client().PageUnsubscribe(PageNum);
             SenderP->Disconnect();
         });
    DisconnectStep("SdiClient", SessionP);
}

// Many clients are checked within a single step, so the failure has to say which module and port
// it concerns; nothing is printed or recorded on success.
void CDemo::ExpectQuietly(CEventedClient& Client, const std::string& Expected)
{
    const std::optional<QmcliEvent> E = Client.Next(EventDeadline);
    if (!E || E->Name != Expected)
        throw CCliError(std::string(ModuleTypeName(Client.Module())) + " port " +
                        std::to_string(Client.Port()) + ": " +
                        (E ? E->Text() : "no " + Expected + " came"));
}

// The order of the steps matters. The certificate authority is known only once the simulator runs,
// the clients need its address, and the billing step looks for the message that MessagingSteps
// sent.
void CDemo::Run()
{
    const CScratchDir Dir;
    try {
        m_Password = SimRandomPassword();
    } catch (const std::runtime_error& E) {
        // This runs outside any step, so the exception is turned into a CCliError here, the kind
        // that the command line shows as a failure.
        throw CCliError(E.what());
    }

    Step("Start the library's transport: QuillmorFramework::StartFramework()", [&] {
        // Set before the transport starts, so that log lines written while starting already go to
        // the command's log.
        QmcliLibraryLogTo(&m_Ctx.Log());
        const int64_t Result = QuillmorFramework::StartFramework();
        if (Result != 0) throw CCliError(QmcliCodeText(Result));
        Say("started");
    });
    Step("Start qmsim in this process on a free loopback address", [&] {
        SimHostSettings Settings;
        Settings.Address = "auto";
        Settings.DataDir = Dir.Path();
        Settings.Accounts.Add(DemoUserP, m_Password);
        Settings.Print = [this](const std::string& Line) {
            // The lock is held while printing too, so lines are printed in the order in which they
            // are recorded.
            std::lock_guard<std::mutex> Guard(m_SimLock);
            m_SimulatorLines.push_back(Line);
            if (!m_QuietSimulator) m_Ctx.Output().Line("    " + Line);
        };
        m_HostP = std::make_unique<CSimHost>(std::move(Settings));
        Say("serving " + m_HostP->Address() + ": " +
            std::to_string(m_HostP->Simulator().PortCount()) +
            " module ports over TCP and TLS, one account '" + DemoUserP + "'");
        m_Current["address"] = m_HostP->Address();
    });
    Step("Trust the simulator's certificate authority: QuillmorFramework::SetTlsCaFile()", [&] {
        // Has to follow the simulator's start, which supplies the authority's file, and precede
        // the first TLS client, whose server certificate is checked against it.
        QuillmorFramework::SetTlsCaFile(m_HostP->Tls().Ca);
        QuillmorFramework::SetTlsVerifyPeer(true);
        Say("TLS servers are verified against " + QuillmorFramework::TlsCaFile());
    });

    // Carries one connection through the next four steps, up to the one that disconnects it.
    std::unique_ptr<CEventedClient> ClientP;
    Step("Connect to System over TCP (port 50204) as 'demo'", [&] {
        ClientP = NewClient(ModuleType::System, TransportType::Tcp, m_Password);
        ClientP->Client().Connect();
        Expect(*ClientP, "ConnectEvent");
    });
    Step("Connect() again while connected", [&] {
        try {
            ClientP->Client().Connect();
            // Not a GeneralException, so it passes the handler below and fails the step through
            // Step.
            throw CCliError("the second Connect() was accepted");
        } catch (const GeneralException& E) {
            Say("GeneralException: FailCode " + QmcliCodeText(E.FailCode()));
        }
    });
    Step("The network cuts the connection; the client resumes its session", [&] {
        // Connect() is not called again: the ReconnectEvent has to come from the client's own
        // recovery, and only after the BreakEvent.
        m_HostP->Simulator().CutConnections();
        Expect(*ClientP, "BreakEvent");
        Expect(*ClientP, "ReconnectEvent");
    });
    Step("Disconnect", [&] {
        ClientP->Client().Disconnect();
        Expect(*ClientP, "DisconnectEvent");
        ClientP.reset();
    });
    Step("Log in with a wrong password", [&] {
        auto WrongP = NewClient(ModuleType::System, TransportType::Tcp, "not-the-password");
        WrongP->Client().Connect();
        // Here the refusal is the success: a ConnectEvent would fail the step.
        Expect(*WrongP, "ConnectFailEvent");
    });
    Step("Connect to System over TLS (port 50104); the server's certificate is verified", [&] {
        auto TlsP = NewClient(ModuleType::System, TransportType::Ssl, m_Password);
        TlsP->Client().Connect();
        Expect(*TlsP, "ConnectEvent");
        TlsP->Client().Disconnect();
        Expect(*TlsP, "DisconnectEvent");
    });
    SystemStatusSteps();
    const MsgIMessageKey Sent = MessagingSteps();
    StatusDisplaySteps();
    ProvisioningSteps();
    Step("Log in on every module port, over TCP and over TLS, all at once", [&] {
        m_QuietSimulator = true;
        // Taken before any client connects, as the base from which the lines of these connections
        // are counted below.
        const size_t LinesBefore = SimulatorLineCount();
        std::vector<std::unique_ptr<CEventedClient>> Clients;
        for (const ModulePortRow& Row : ModulePortTable)
            for (const TransportType Transport : {TransportType::Tcp, TransportType::Ssl})
                Clients.push_back(NewClient(Row.Module, Transport, m_Password));
        // All the connections are begun before the first is waited for, so the logins overlap.
        // Each client has its own queue, which keeps its event until the loop below reaches it.
        for (auto& C : Clients)
            C->Client().Connect();
        for (auto& C : Clients)
            ExpectQuietly(*C, "ConnectEvent");
        for (auto& C : Clients)
            C->Client().Disconnect();
        for (auto& C : Clients)
            ExpectQuietly(*C, "DisconnectEvent");
        // The simulator's line of each connection comes once it has seen the connection end.
        const auto Until = std::chrono::steady_clock::now() + EventDeadline;
        // Waits for one line per client: with 12 lines before and 20 clients it ends at 32.
        // Running out of time is not a failure. The wait comes before quiet mode is lifted, so
        // that these lines are not printed after it.
        while (SimulatorLineCount() < LinesBefore + Clients.size() &&
               std::chrono::steady_clock::now() < Until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        for (const ModulePortRow& Row : ModulePortTable)
            Say(std::string(ModuleTypeName(Row.Module)) + ": TCP " + std::to_string(Row.TcpPort) +
                " and TLS " + std::to_string(Row.SslPort) + " connected and disconnected");
        m_QuietSimulator = false;
        Say(std::to_string(Clients.size()) + " logins");
    });
    BillingStep(Sent);
    Step("Stop qmsim and the transport: QuillmorFramework::StopFramework()", [&] {
        // The simulator goes first, then the transport, and the library's log setting last,
        // because the log must outlast the transport that writes to it.
        m_HostP->Stop();
        m_HostP.reset();
        QuillmorFramework::StopFramework();
        QmcliLibraryLogTo(nullptr);
        Say("stopped");
    });

    nlohmann::json Doc = {{"steps", m_Steps}};
    {
        std::lock_guard<std::mutex> Guard(m_SimLock);
        Doc["simulator"] = m_SimulatorLines;
    }
    // As text only this closing line is added, since the steps have already been printed; the JSON
    // form carries them all with the simulator's lines.
    m_Ctx.Output().Result(
        Doc, [&](std::ostream& Out) { Out << "demo done: " << m_Steps.size() << " steps\n"; });
}

} // namespace

void AddDemoCommand(CLI::App& Program, CCliContext& Ctx)
{
    // The demo starts and stops the transport and a simulator of its own: never inside a run.
    if (Ctx.InScript()) return;
    auto* Command = Program.add_subcommand(
        "demo", "Start qmsim in this process on a free loopback address, connect to it and walk "
                "through what the library offers, printing each step");
    Ctx.OnSelected(Command, [&Ctx] {
        // Created only when the command runs, so merely adding the command starts nothing.
        CDemo Demo(Ctx);
        Demo.Run();
    });
}
