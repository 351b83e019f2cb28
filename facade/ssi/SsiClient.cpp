// SsiClient: the system status operations over the proxy, their argument checks, and the
// raising of the five system status events.
#include "Tavrin/SsiClient.h"

#include "Interface/CSsiAlarmSummary.h"
#include "Qmf/CQmfCfgFile.h"
#include "Qmf/CQmfParseException.h"
#include "Tavrin/GeneralException.h"
#include "Tavrin/PlatformExceptions.h"
#include "facade/CfgFacade.h"
#include "facade/FacadeText.h"
#include "facade/ssi/SsiClientDotNetProxy.h"
#include "facade/ssi/SsiClientEvent.h"

#include <algorithm>
#include <cstring>

namespace Tavrin::QuillmorDotNet {

namespace {

// Runs the system status operations and raises the system status events. Requests go out through
// the proxy from Live(), and a native status goes to ThrowOnFailure before a result is built.
// Backup and restore only report whether they started; their outcome arrives later. Notifications
// come in the other way: the SsiClientEvent sink calls a Notify method, which packs the values
// into shared arguments and calls the matching On method to raise the event.
constexpr size_t MaxPasswordLen = 32;
constexpr size_t ErrorTextSize = 128;
constexpr uint32_t ErrorTextLanguage = 1033;

// The length is counted in bytes by strlen: 32 pass, 33 throw. ChangePassword runs RequireText on
// both passwords before it gets here.
void RequirePasswordLength(StringArg Text, const char* ParamNameP)
{
    if (std::strlen(Text.c_str()) > MaxPasswordLen)
        throw ArgumentOutOfRangeException(ParamNameP, std::string(ParamNameP) +
                                                          " must be 32 characters or less.");
}

} // namespace

SsiClient::FileEventArgs::FileEventArgs(StringArg fileName, SsiFileAction action,
                                        int64_t dataVersion)
    : m_Action(action), m_DataVersion(dataVersion)
{
    // Checked before the copy, so a refused name throws out of the constructor and no event
    // arguments come into being.
    RequireText(fileName, "fileName");
    m_FileName = fileName.c_str();
}

SsiClient::AlarmEventArgs::AlarmEventArgs(const std::vector<SsiAlarmData>* alarms)
{
    // The list is only read through the const pointer, so the caller's alarms are not moved away.
    m_Alarms = RequireArg(alarms, "alarms");
}

SsiClient::SsiClient(StringArg hostName, StringArg userId, StringArg password, ModuleType module,
                     TransportType transport)
    : QuillmorInterfaceClient("Tavrin.QuillmorDotNet.SsiClient", hostName, userId, password, module,
                              transport)
{
    // The first callback makes the proxy, the second the sink that turns its notifications into
    // calls on this client.
    CreateNative(
        [](const QuillmorProxyArgs& A) -> QuillmorProxyLink* {
            // The downcast holds only while the second callback below makes an SsiClientEvent, so
            // the two must change together.
            return new SsiClientDotNetProxy(A.HostNameP, A.UserIdP, A.PasswordP,
                                            static_cast<SsiClientEvent*>(A.ClientEventP),
                                            A.ConnEventP, A.Port);
        },
        [this]() -> QuillmorInterfaceEvent* { return new SsiClientEvent(this); });
}

SsiClient::~SsiClient()
{
    Dispose();
}

TLiveProxy<SsiClientDotNetProxy> SsiClient::Live() const
{
    return LiveAs<SsiClientDotNetProxy>();
}

int64_t SsiClient::GetFileId(StringArg name)
{
    // The proxy is fetched before the name is checked, here and in the file operations below, so a
    // failure from Live() comes ahead of an argument error.
    const auto P = Live();
    RequireText(name, "name");
    uint32_t Uid = 0;
    ThrowOnFailure(P->SysFile_Uid(name.c_str(), &Uid));
    return int64_t{Uid};
}

std::unique_ptr<CfgFile> SsiClient::GetFile(StringArg name, bool lock)
{
    const auto P = Live();
    RequireText(name, "name");
    TQmfRef<CQmfCfgFile> FileP;
    uint32_t Result = 0;
    // A file that cannot be parsed is reported by a native exception and not by the status, so
    // GetFile has two failure paths.
    try {
        Result = P->SysFile_Get(name.c_str(), lock, &FileP);
    } catch (const CQmfParseException& E) {
        // This call has to throw: if it returned, the code below would go on with Result still 0.
        CfgThrowParsing(E);
    }
    ThrowOnFailure(Result);
    return std::make_unique<CfgFile>(FileP.Get());
}

void SsiClient::PutFile(CfgFile* file, bool unlock)
{
    const auto P = Live();
    ThrowOnFailure(P->SysFile_Put(RequireArg(file, "file").NativeP(), unlock));
}

void SsiClient::LockFile(StringArg name)
{
    const auto P = Live();
    RequireText(name, "name");
    ThrowOnFailure(P->SysFile_Lok(name.c_str()));
}

void SsiClient::ReleaseFile(StringArg name)
{
    const auto P = Live();
    RequireText(name, "name");
    ThrowOnFailure(P->SysFile_Rel(name.c_str()));
}

void SsiClient::DeleteFile(StringArg name)
{
    const auto P = Live();
    RequireText(name, "name");
    ThrowOnFailure(P->SysFile_Del(name.c_str()));
}

void SsiClient::ClearAlarm(const AlarmKey& key)
{
    const auto P = Live();
    // GetCurrentAlarms widens these same three fields, so a key taken from its list turns back
    // into the same native values.
    const SsiAlarmKey Native{static_cast<uint32_t>(key.Code()), static_cast<uint32_t>(key.Module()),
                             static_cast<uint32_t>(key.Location())};
    ThrowOnFailure(P->Alarm_Clr(Native));
}

std::vector<SsiAlarmData> SsiClient::GetCurrentAlarms()
{
    const auto P = Live();
    TQmfRef<CSsiAlarmSummary> SummaryP;
    ThrowOnFailure(P->Alarm_Get(&SummaryP));
    std::vector<SsiAlarmData> Alarms;
    // The smaller number bounds the loop, so it never asks for an entry beyond the summary's
    // capacity. A count of 40 with a capacity of 32 would give 32 alarms.
    const uint32_t Count = std::min(SummaryP->AlarmCount(), SummaryP->Capacity());
    Alarms.reserve(Count);
    for (uint32_t i = 0; i < Count; ++i) {
        const SsiAlarm& A = *SummaryP->AlarmP(i);
        Alarms.emplace_back(AlarmKey(int64_t{A.Key.Code}, static_cast<ModuleType>(A.Key.Module),
                                     int64_t{A.Key.Location}),
                            static_cast<SsiAlarmLevel>(A.Level), int64_t{A.CreateTime},
                            int64_t{A.ChangeTime}, int64_t{A.Count});
    }
    return Alarms;
}

void SsiClient::SetTestAlarm(SsiAlarmLevel level)
{
    const auto P = Live();
    ThrowOnFailure(P->Alarm_Test(static_cast<uint8_t>(level)));
}

int64_t SsiClient::GetComputerIndex()
{
    const auto P = Live();
    uint32_t Index = 0;
    ThrowOnFailure(P->GetCompIndex(&Index));
    return int64_t{Index};
}

int64_t SsiClient::GetCompatibilityNumber()
{
    const auto P = Live();
    uint32_t Number = 0;
    ThrowOnFailure(P->GetCompatibilityNumber(&Number));
    return int64_t{Number};
}

SsiUserGroupLevel SsiClient::VerifyUserAccessGroup()
{
    const auto P = Live();
    uint32_t Level = 0;
    ThrowOnFailure(P->VerifyUserGroup(&Level));
    return static_cast<SsiUserGroupLevel>(Level);
}

void SsiClient::ChangePassword(StringArg oldPassword, StringArg newPassword)
{
    // Unlike the file operations, this checks both texts before it fetches the proxy. The length
    // checks follow after it, so an overlong password is reported only once Live() has succeeded.
    RequireText(oldPassword, "oldPassword");
    RequireText(newPassword, "newPassword");
    const auto P = Live();
    RequirePasswordLength(oldPassword, "oldPassword");
    RequirePasswordLength(newPassword, "newPassword");
    ThrowOnFailure(P->ChangePW(oldPassword.c_str(), newPassword.c_str()));
}

std::string SsiClient::GetErrorText(int64_t errorCode)
{
    const auto P = Live();
    if (errorCode < 0)
        throw ArgumentOutOfRangeException("errorCode", "errorCode must be non-negative.");
    char Text[ErrorTextSize];
    // The buffer size goes along as the limit, so ErrorText is told that it has 128 bytes.
    P->ErrorText(static_cast<uint32_t>(errorCode), ErrorTextLanguage, Text, sizeof Text);
    // The returned string is a copy that ends at the first zero byte, so nothing refers to the
    // local buffer afterwards.
    return Text;
}

void SsiClient::BackupSystem(StringArg uRL, ModuleMask modulesMask)
{
    const auto P = Live();
    RequireText(uRL, "uRL");
    // False means that an earlier backup of this client is still outstanding, not that this one
    // failed. The result code of a started backup arrives through NotifySystemBackup.
    if (!P->SystemBackup(uRL.c_str(), static_cast<uint32_t>(modulesMask)))
        throw GeneralException("Response is already in progress.");
}

void SsiClient::RestoreSystem(StringArg uRL, ModuleMask modulesMask)
{
    const auto P = Live();
    RequireText(uRL, "uRL");
    // The proxy keeps separate pending records for the two kinds, so an outstanding backup does
    // not make this return false.
    if (!P->SystemRestore(uRL.c_str(), static_cast<uint32_t>(modulesMask)))
        throw GeneralException("Restore is already in progress.");
}

void SsiClient::SystemPause()
{
    // The object that Live() returns lasts until the end of the full expression, so it spans the
    // native call.
    ThrowOnFailure(Live()->SystemPause());
}

void SsiClient::SystemResume()
{
    ThrowOnFailure(Live()->SystemResume());
}

void SsiClient::FailBack()
{
    ThrowOnFailure(Live()->Failback());
}

void SsiClient::MonitorFileEvents(bool watch)
{
    ThrowOnFailure(Live()->SysFile_Monitor(watch));
}

void SsiClient::MonitorModuleEvents(bool watch)
{
    ThrowOnFailure(Live()->Module_Monitor(watch));
}

void SsiClient::MonitorNewAlarmEvents(bool watch)
{
    ThrowOnFailure(Live()->Alarm_Monitor(watch));
}

// The sender is passed through as given; the Notify methods below supply this client.
void SsiClient::OnFile(SsiClient& sender, const std::shared_ptr<FileEventArgs>& args)
{
    FileEvent.Raise(sender, args);
}

void SsiClient::OnModule(SsiClient& sender, const std::shared_ptr<ModuleEventArgs>& args)
{
    ModuleEvent.Raise(sender, args);
}

void SsiClient::OnAlarm(SsiClient& sender, const std::shared_ptr<AlarmEventArgs>& args)
{
    AlarmEvent.Raise(sender, args);
}

void SsiClient::OnSystemBackup(SsiClient& sender,
                               const std::shared_ptr<SystemBackupEventArgs>& args)
{
    SystemBackupEvent.Raise(sender, args);
}

void SsiClient::OnSystemRestore(SsiClient& sender,
                                const std::shared_ptr<SystemRestoreEventArgs>& args)
{
    SystemRestoreEvent.Raise(sender, args);
}

void SsiClient::NotifyFileEvent(const char* fileName, SsiFileAction action, int64_t dataVersion)
{
    // The arguments are shared, so a handler that keeps the pointer can use them after the event.
    // If the name is refused, no event is raised, and the exception ends in the proxy's Forward.
    OnFile(*this, std::make_shared<FileEventArgs>(fileName, action, dataVersion));
}

void SsiClient::NotifyModuleEvent(int64_t key, SsiModState state)
{
    OnModule(*this, std::make_shared<ModuleEventArgs>(key, state));
}

void SsiClient::NotifyAlarmEvent(std::vector<SsiAlarmData> alarms)
{
    OnAlarm(*this, std::make_shared<AlarmEventArgs>(std::move(alarms)));
}

void SsiClient::NotifySystemBackup(int64_t resultCode)
{
    // The proxy has cleared its pending record before it calls the sink, so a handler that starts
    // another backup is not refused on account of the finished one.
    OnSystemBackup(*this, std::make_shared<SystemBackupEventArgs>(resultCode));
}

void SsiClient::NotifySystemRestore(int64_t resultCode)
{
    OnSystemRestore(*this, std::make_shared<SystemRestoreEventArgs>(resultCode));
}

} // namespace Tavrin::QuillmorDotNet
