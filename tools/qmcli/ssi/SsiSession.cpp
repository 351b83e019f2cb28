// The system status client of the qmcli commands, and its events as text and JSON.
#include "qmcli/ssi/SsiSession.h"

#include "qmcli/ssi/SsiValueText.h"

using namespace Tavrin::QuillmorDotNet;

std::unique_ptr<SsiClient> SsiInterface::MakeClient(const std::string& Host,
                                                    const std::string& User, const char* PasswordP,
                                                    ModuleType Module, TransportType Transport)
{
    return std::make_unique<SsiClient>(Host, User, PasswordP, Module, Transport);
}

void SsiInterface::QueueEvents(SsiClient& Client, const QmcliEventPush& Push)
{
    Client.FileEvent.Add([Push](SsiClient&, const std::shared_ptr<SsiClient::FileEventArgs>& A) {
        QmcliEvent E = QmcliEvent::Plain("FileEvent");
        const char* ActionP = QmfEnumName(SsiFileActionNames, A->Action());
        E.Detail = A->FileName() + " " + (ActionP ? ActionP : "?") + " v" +
                   std::to_string(A->DataVersion());
        E.Data = {{"file", A->FileName()},
                  {"action", ActionP ? ActionP : "?"},
                  {"dataVersion", A->DataVersion()}};
        Push(std::move(E));
    });
    Client.ModuleEvent.Add(
        [Push](SsiClient&, const std::shared_ptr<SsiClient::ModuleEventArgs>& A) {
            QmcliEvent E = QmcliEvent::Plain("ModuleEvent");
            const char* StateP = QmfEnumName(SsiModStateNames, A->State());
            E.Detail = "module " + std::to_string(A->Key()) + " " + (StateP ? StateP : "?");
            E.Data = {{"key", A->Key()}, {"state", StateP ? StateP : "?"}};
            Push(std::move(E));
        });
    Client.AlarmEvent.Add([Push](SsiClient&, const std::shared_ptr<SsiClient::AlarmEventArgs>& A) {
        QmcliEvent E = QmcliEvent::Plain("AlarmEvent");
        E.Data["alarms"] = nlohmann::json::array();
        for (const SsiAlarmData& Alarm : A->Alarms()) {
            E.Detail += (E.Detail.empty() ? "" : "; ") + SsiAlarmText(Alarm);
            E.Data["alarms"].push_back(SsiAlarmJson(Alarm));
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
