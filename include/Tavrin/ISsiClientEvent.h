// ISsiClientEvent: the native sink through which the system status client's own notifications
// reach its public class, on the transport thread; _SsiAlarmData, the alarm record it carries.
#pragma once

#include <cstdint>

namespace Tavrin::QuillmorDotNet {

struct _SsiAlarmData
{
    uint32_t Code;
    uint32_t Module;
    uint32_t Location;
    uint32_t Level;
    uint32_t CreateTime;
    uint32_t ChangeTime;
    uint32_t Count;
};

class ISsiClientEvent
{
public:
    virtual ~ISsiClientEvent() = default;

    virtual void Notify_FileEvent(const char* fileName, uint32_t action, uint32_t dataVersion) = 0;
    virtual void Notify_ModuleEvent(uint32_t key, uint32_t state) = 0;
    // The records live for the call only.
    virtual void Notify_AlarmEvent(const _SsiAlarmData* alarms, uint32_t numAlarms) = 0;
    virtual void Notify_SystemBackup(uint32_t resultCode) = 0;
    virtual void Notify_SystemRestore(uint32_t resultCode) = 0;
};

} // namespace Tavrin::QuillmorDotNet
