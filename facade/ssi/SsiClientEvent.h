// SsiClientEvent (not installed): the system status client's interface sink, which turns the
// proxy's notifications into the public events of its SsiClient.
#pragma once

#include "Tavrin/ISsiClientEvent.h"
#include "facade/QuillmorClientEvent.h"

#include <cstdint>

namespace Tavrin::QuillmorDotNet {

class SsiClient;

// Owned by its client, which outlives it (like QuillmorClientEvent). Codes, versions, keys and
// the alarms' numbers are widened with sign.
class SsiClientEvent final : public QuillmorInterfaceEvent, public ISsiClientEvent
{
public:
    // A null client raises ArgumentNullException for "_SsiClient".
    explicit SsiClientEvent(SsiClient* _SsiClient);

    void Notify_FileEvent(const char* fileName, uint32_t action, uint32_t dataVersion) override;
    void Notify_ModuleEvent(uint32_t key, uint32_t state) override;
    void Notify_AlarmEvent(const _SsiAlarmData* alarms, uint32_t numAlarms) override;
    void Notify_SystemBackup(uint32_t resultCode) override;
    void Notify_SystemRestore(uint32_t resultCode) override;

private:
    SsiClient* m_ClientP;
};

} // namespace Tavrin::QuillmorDotNet
