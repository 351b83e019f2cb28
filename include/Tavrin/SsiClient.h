// SsiClient: the public client of the system status interface: the system's configuration
// files, alarms, file, module and alarm change events, computer index, compatibility number,
// user group, password change, error texts, pause, resume, failback, backup and restore.
#pragma once

#include "Tavrin/CfgFile.h"
#include "Tavrin/Event.h"
#include "Tavrin/EventArgs.h"
#include "Tavrin/ModuleType.h"
#include "Tavrin/QuillmorInterfaceClient.h"
#include "Tavrin/SsiAlarmData.h"
#include "Tavrin/SsiEnumerations.h"
#include "Tavrin/StringArg.h"
#include "Tavrin/TransportType.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tavrin::QuillmorDotNet {

class SsiClientDotNetProxy;
class SsiClientEvent;

// Every operation raises ObjectDisposedException after Dispose() and GeneralException with the
// native code when the server or the transport refuses; argument errors are raised before
// anything is sent. The five events below are raised on the transport thread, like the
// connection events (see QuillmorClient).
class SsiClient : public QuillmorInterfaceClient
{
public:
    class FileEventArgs : public EventArgs
    {
    public:
        // A null file name raises ArgumentNullException for "fileName".
        FileEventArgs(StringArg fileName, SsiFileAction action, int64_t dataVersion);

        const std::string& FileName() const noexcept { return m_FileName; }
        SsiFileAction Action() const noexcept { return m_Action; }
        int64_t DataVersion() const noexcept { return m_DataVersion; }

    private:
        std::string m_FileName;
        SsiFileAction m_Action;
        int64_t m_DataVersion;
    };

    class ModuleEventArgs : public EventArgs
    {
    public:
        ModuleEventArgs(int64_t key, SsiModState state) : m_Key(key), m_State(state) {}

        int64_t Key() const noexcept { return m_Key; }
        SsiModState State() const noexcept { return m_State; }

    private:
        int64_t m_Key;
        SsiModState m_State;
    };

    class AlarmEventArgs : public EventArgs
    {
    public:
        // A null array raises ArgumentNullException for "alarms".
        explicit AlarmEventArgs(const std::vector<SsiAlarmData>* alarms);
        explicit AlarmEventArgs(std::vector<SsiAlarmData> alarms) : m_Alarms(std::move(alarms)) {}

        const std::vector<SsiAlarmData>& Alarms() const noexcept { return m_Alarms; }

    private:
        std::vector<SsiAlarmData> m_Alarms;
    };

    class SystemBackupEventArgs : public EventArgs
    {
    public:
        explicit SystemBackupEventArgs(int64_t resultCode) : m_ResultCode(resultCode) {}
        // The native code sign-extended.
        int64_t ResultCode() const noexcept { return m_ResultCode; }

    private:
        int64_t m_ResultCode;
    };

    class SystemRestoreEventArgs : public EventArgs
    {
    public:
        explicit SystemRestoreEventArgs(int64_t resultCode) : m_ResultCode(resultCode) {}
        // The native code sign-extended.
        int64_t ResultCode() const noexcept { return m_ResultCode; }

    private:
        int64_t m_ResultCode;
    };

    using FileEventHandler = Event<SsiClient, FileEventArgs>::Handler;
    using ModuleEventHandler = Event<SsiClient, ModuleEventArgs>::Handler;
    using AlarmEventHandler = Event<SsiClient, AlarmEventArgs>::Handler;
    using SystemBackupEventHandler = Event<SsiClient, SystemBackupEventArgs>::Handler;
    using SystemRestoreEventHandler = Event<SsiClient, SystemRestoreEventArgs>::Handler;

    // The checks and the port of QuillmorClient.
    SsiClient(StringArg hostName, StringArg userId, StringArg password, ModuleType module,
              TransportType transport);
    ~SsiClient() override;

    // System files. A null name raises ArgumentNullException for "name".
    int64_t GetFileId(StringArg name);
    // The file as the server holds it; one that does not decode raises ParsingException with
    // its line and code.
    std::unique_ptr<CfgFile> GetFile(StringArg name, bool lock);
    // A null file raises ArgumentNullException for "file".
    void PutFile(CfgFile* file, bool unlock);
    void LockFile(StringArg name);
    void ReleaseFile(StringArg name);
    void DeleteFile(StringArg name);

    // Alarms. Code and location are sent as their low 32 bits. GetCurrentAlarms reads codes,
    // locations, timestamps and counts as unsigned numbers (AlarmEvent as signed ones).
    void ClearAlarm(const AlarmKey& key);
    std::vector<SsiAlarmData> GetCurrentAlarms();
    void SetTestAlarm(SsiAlarmLevel level);

    int64_t GetComputerIndex();
    int64_t GetCompatibilityNumber();
    SsiUserGroupLevel VerifyUserAccessGroup();

    // Null passwords are refused before anything else (ArgumentNullException for
    // "oldPassword", then "newPassword"), passwords longer than 32 characters after the
    // disposed check (ArgumentOutOfRangeException).
    void ChangePassword(StringArg oldPassword, StringArg newPassword);
    // The server's text for the code (in language 1033, at most 127 characters), or "Unable to
    // retrieve error text." when it has none; never raises for a failed look-up. A negative
    // code raises ArgumentOutOfRangeException for "errorCode".
    std::string GetErrorText(int64_t errorCode);

    // Start a backup or restore of the modules in modulesMask to or from uRL; the outcome
    // arrives as SystemBackupEvent or SystemRestoreEvent. One of each may be outstanding; a
    // second raises GeneralException ("Response is already in progress.", "Restore is already
    // in progress."). A null uRL raises ArgumentNullException for "uRL".
    void BackupSystem(StringArg uRL, ModuleMask modulesMask);
    void RestoreSystem(StringArg uRL, ModuleMask modulesMask);

    void SystemPause();
    void SystemResume();
    void FailBack();

    // Switch the server's events of each kind on (true) or off.
    void MonitorFileEvents(bool watch);
    void MonitorModuleEvents(bool watch);
    void MonitorNewAlarmEvents(bool watch);

    Event<SsiClient, FileEventArgs> FileEvent{ClientLock()};
    Event<SsiClient, ModuleEventArgs> ModuleEvent{ClientLock()};
    Event<SsiClient, AlarmEventArgs> AlarmEvent{ClientLock()};
    Event<SsiClient, SystemBackupEventArgs> SystemBackupEvent{ClientLock()};
    Event<SsiClient, SystemRestoreEventArgs> SystemRestoreEvent{ClientLock()};

protected:
    // Each calls the event's handlers in subscription order.
    virtual void OnFile(SsiClient& sender, const std::shared_ptr<FileEventArgs>& args);
    virtual void OnModule(SsiClient& sender, const std::shared_ptr<ModuleEventArgs>& args);
    virtual void OnAlarm(SsiClient& sender, const std::shared_ptr<AlarmEventArgs>& args);
    virtual void OnSystemBackup(SsiClient& sender,
                                const std::shared_ptr<SystemBackupEventArgs>& args);
    virtual void OnSystemRestore(SsiClient& sender,
                                 const std::shared_ptr<SystemRestoreEventArgs>& args);

private:
    friend class SsiClientEvent;

    // From the interface sink, on the transport thread.
    void NotifyFileEvent(const char* fileName, SsiFileAction action, int64_t dataVersion);
    void NotifyModuleEvent(int64_t key, SsiModState state);
    void NotifyAlarmEvent(std::vector<SsiAlarmData> alarms);
    void NotifySystemBackup(int64_t resultCode);
    void NotifySystemRestore(int64_t resultCode);

    // The proxy held for one operation; ObjectDisposedException after Dispose().
    TLiveProxy<SsiClientDotNetProxy> Live() const;
};

} // namespace Tavrin::QuillmorDotNet
