// The system status client's interface sink.
#include "facade/ssi/SsiClientEvent.h"

#include "Tavrin/SsiClient.h"
#include "facade/FacadeText.h"

#include <vector>

namespace Tavrin::QuillmorDotNet {

// Turns the raw values of system status notifications into facade types and passes them to its
// SsiClient. The proxy calls these methods; they widen the 32-bit numbers, cast actions, states
// and levels to their enumerations, and call the client's matching Notify method. The client is
// held by plain pointer, so it must outlive the sink's use.
SsiClientEvent::SsiClientEvent(SsiClient* _SsiClient) : m_ClientP(_SsiClient)
{
    RequireArg(_SsiClient, "_SsiClient");
}

void SsiClientEvent::Notify_FileEvent(const char* fileName, uint32_t action, uint32_t dataVersion)
{
    m_ClientP->NotifyFileEvent(fileName, static_cast<SsiFileAction>(action),
                               QuillmorWideCode(dataVersion));
}

void SsiClientEvent::Notify_ModuleEvent(uint32_t key, uint32_t state)
{
    m_ClientP->NotifyModuleEvent(QuillmorWideCode(key), static_cast<SsiModState>(state));
}

void SsiClientEvent::Notify_AlarmEvent(const _SsiAlarmData* alarms, uint32_t numAlarms)
{
    std::vector<SsiAlarmData> List;
    List.reserve(numAlarms);
    // With numAlarms 0 the array is never read, and the client still gets an empty list.
    for (uint32_t i = 0; i < numAlarms; ++i) {
        const _SsiAlarmData& A = alarms[i];
        // Each entry is rebuilt by value, because the proxy's array is gone once its notification
        // returns.
        List.emplace_back(AlarmKey(QuillmorWideCode(A.Code), static_cast<ModuleType>(A.Module),
                                   QuillmorWideCode(A.Location)),
                          static_cast<SsiAlarmLevel>(A.Level), QuillmorWideCode(A.CreateTime),
                          QuillmorWideCode(A.ChangeTime), QuillmorWideCode(A.Count));
    }
    m_ClientP->NotifyAlarmEvent(std::move(List));
}

void SsiClientEvent::Notify_SystemBackup(uint32_t resultCode)
{
    m_ClientP->NotifySystemBackup(QuillmorWideCode(resultCode));
}

void SsiClientEvent::Notify_SystemRestore(uint32_t resultCode)
{
    m_ClientP->NotifySystemRestore(QuillmorWideCode(resultCode));
}

} // namespace Tavrin::QuillmorDotNet
