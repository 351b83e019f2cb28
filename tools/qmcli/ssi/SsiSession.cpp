// The system status client of the qmcli commands, and its events as text and JSON.
#include "qmcli/ssi/SsiSession.h"

#include "Interface/SsiEnumTables.h"
#include "qmcli/ValueForms.h"
#include "qmcli/ssi/SsiValueText.h"

using namespace Tavrin::QuillmorDotNet;

namespace {

// Every state a module reports, the redundant modules' too, by the interface's texts.
#define QM_MODULE_STATE_NAME(Name, Value, Text) {Value, Text},
// Connects an SsiClient to the event queue of a qmcli session. MakeClient builds the client;
// QueueEvents then adds a handler to each of five client events, which turns the event into a
// QmcliEvent, with JSON in Data and, for file, module and alarm events, a line of text in Detail,
// and hands it to Push. The handlers do not turn monitoring on: Watch in SsiWatchCommand.cpp does
// that, and it picks events by the names given here, so the two must match.
constexpr TQmfEnumName<uint32_t> ModuleStateNames[] = {SSI_PLAIN_MODULE_STATES(
    QM_MODULE_STATE_NAME) SSI_REDUNDANCY_MODULE_STATES(QM_MODULE_STATE_NAME)};
#undef QM_MODULE_STATE_NAME

} // namespace

std::unique_ptr<SsiClient> SsiInterface::MakeClient(const std::string& Host,
                                                    const std::string& User, const char* PasswordP,
                                                    ModuleType Module, TransportType Transport)
{
    return std::make_unique<SsiClient>(Host, User, PasswordP, Module, Transport);
}

void SsiInterface::QueueEvents(SsiClient& Client, const QmcliEventPush& Push)
{
    // Each handler holds its own copy of Push, because the client keeps the handlers after this
    // call has returned.
    Client.FileEvent.Add([Push](SsiClient&, const std::shared_ptr<SsiClient::FileEventArgs>& A) {
        QmcliEvent E = QmcliEvent::Plain("FileEvent");
        E.Data = {{"file", A->FileName()},
                  {"action", QmcliEnumJson(SsiFileActionNames, A->Action())},
                  {"dataVersion", QmcliUnsigned32(A->DataVersion())}};
        E.Detail = A->FileName() + " " + QmcliEnumText(E.Data["action"]) + " v" +
                   std::to_string(QmcliUnsigned32(A->DataVersion()));
        Push(std::move(E));
    });
    Client.ModuleEvent.Add(
        [Push](SsiClient&, const std::shared_ptr<SsiClient::ModuleEventArgs>& A) {
            // The key is the module's identifier.
            QmcliEvent E = QmcliEvent::Plain("ModuleEvent");
            // The state is looked up as a plain number because ModuleStateNames joins two lists of
            // states in one table keyed by uint32_t.
            E.Data = {{"module", QmcliModuleJson(ModuleType(QmcliUnsigned32(A->Key())))},
                      {"state", QmcliEnumJson(ModuleStateNames, uint32_t(A->State()))}};
            E.Detail = QmcliEnumText(E.Data["module"]) + " " + QmcliEnumText(E.Data["state"]);
            Push(std::move(E));
        });
    Client.AlarmEvent.Add([Push](SsiClient&, const std::shared_ptr<SsiClient::AlarmEventArgs>& A) {
        QmcliEvent E = QmcliEvent::Plain("AlarmEvent");
        // Set before the loop so that an event without alarms gives an empty array and not null.
        E.Data["alarms"] = nlohmann::json::array();
        for (const SsiAlarmData& Alarm : A->Alarms()) {
            E.Data["alarms"].push_back(SsiAlarmJson(Alarm));
            // Made from the JSON just stored, so text and JSON agree; two alarms read "first;
            // second".
            E.Detail += (E.Detail.empty() ? "" : "; ") + SsiAlarmText(E.Data["alarms"].back());
        }
        Push(std::move(E));
    });
    Client.SystemBackupEvent.Add(
        [Push](SsiClient&, const std::shared_ptr<SsiClient::SystemBackupEventArgs>& A) {
            Push(QmcliEvent::Coded("SystemBackupEvent", A->ResultCode()));
        });
    Client.SystemRestoreEvent.Add(
        [Push](SsiClient&, const std::shared_ptr<SsiClient::SystemRestoreEventArgs>& A) {
            Push(QmcliEvent::Coded("SystemRestoreEvent", A->ResultCode()));
        });
}
