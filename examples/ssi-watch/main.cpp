// ssi-watch: prints the current alarms of a system, then its alarm, file and module events as
// they come.
//
//   QUILLMOR_PASSWORD=... ssi-watch [-m MODULE] [-n COUNT] [-w SECONDS] [-s SECONDS] HOST USER
//
// MODULE is the server module by name (default System); the watch ends after COUNT events
// (default: no limit), SECONDS (default 60) or Ctrl-C (SIGINT or SIGTERM); with -s the
// client's statistics are printed every SECONDS as they come in StatisticsEvent. Exit codes:
// 0 done, 1 refused, 2 wrong command line, 3 no connection.
#include <Quillmor.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <pthread.h>
#include <signal.h>
#include <string>
#include <thread>

using namespace Tavrin::QuillmorDotNet;

namespace {

struct Options
{
    ModuleType Module = ModuleType::System;
    long Count = -1;
    std::chrono::seconds Wait{60};
    long StatsS = 0;
    std::string Host;
    std::string User;
};

const char* LevelName(SsiAlarmLevel Level)
{
#define QM_LEVEL_CASE(Name, Value)                                                                 \
    case SsiAlarmLevel::Name:                                                                      \
        return #Name;
    switch (Level) {
        SSI_ALARM_LEVELS(QM_LEVEL_CASE)
    }
#undef QM_LEVEL_CASE
    return "?";
}

const char* ActionName(SsiFileAction Action)
{
#define QM_ACTION_CASE(Native, Public, Value)                                                      \
    case SsiFileAction::Public:                                                                    \
        return #Native;
    switch (Action) {
        SSI_FILE_ACTIONS(QM_ACTION_CASE)
    }
#undef QM_ACTION_CASE
    return "?";
}

void PrintAlarm(const char* WhatP, const SsiAlarmData& Alarm)
{
    const AlarmKey& Key = Alarm.Key();
    std::printf("%s 0x%08llX %s/%lld %s count %lld\n", WhatP,
                static_cast<unsigned long long>(Key.Code()), ModuleTypeName(Key.Module()),
                static_cast<long long>(Key.Location()), LevelName(Alarm.Level()),
                static_cast<long long>(Alarm.Count()));
}

bool Parse(int argc, char** argv, Options& O)
{
    int i = 1;
    for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
        const std::string Flag = argv[i];
        if (Flag == "-m") {
            const auto ModuleP = ModuleTypeFromName(argv[i + 1]);
            if (!ModuleP) return false;
            O.Module = *ModuleP;
        } else if (Flag == "-n") {
            O.Count = std::atol(argv[i + 1]);
        } else if (Flag == "-w") {
            O.Wait = std::chrono::seconds(std::atol(argv[i + 1]));
        } else if (Flag == "-s") {
            O.StatsS = std::atol(argv[i + 1]);
            if (O.StatsS <= 0) return false;
        } else {
            return false;
        }
    }
    if (argc - i != 2 || O.Count == 0 || O.Wait.count() <= 0) return false;
    O.Host = argv[i];
    O.User = argv[i + 1];
    return true;
}

// Counts the events printed, so that the main thread knows when the watch is done. Events come
// on the transport thread: they are printed there and the count is handed over.
class CEventCount
{
public:
    void Add()
    {
        std::lock_guard<std::mutex> Guard(m_Lock);
        ++m_Count;
        m_Cv.notify_all();
    }
    void Stop()
    {
        std::lock_guard<std::mutex> Guard(m_Lock);
        m_Stopped = true;
        m_Cv.notify_all();
    }
    void WaitFor(long Count, std::chrono::seconds Wait)
    {
        std::unique_lock<std::mutex> Guard(m_Lock);
        m_Cv.wait_for(Guard, Wait, [&] { return m_Stopped || (Count > 0 && m_Count >= Count); });
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Cv;
    long m_Count = 0;
    bool m_Stopped = false;
};

// SIGINT and SIGTERM, blocked in every thread (the library's inherit the mask), are taken by
// one thread of their own, which ends the watch.
void StopOnSignals(CEventCount& Events)
{
    sigset_t Signals;
    sigemptyset(&Signals);
    sigaddset(&Signals, SIGINT);
    sigaddset(&Signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &Signals, nullptr);
    std::thread([Signals, &Events] {
        int Signal = 0;
        sigwait(&Signals, &Signal);
        Events.Stop();
    }).detach();
}

int Watch(const Options& O, const char* PasswordP, CEventCount& Events)
{
    SsiClient Client(O.Host, O.User, PasswordP, O.Module, TransportType::Tcp);
    Client.AlarmEvent.Add([&](SsiClient&, const std::shared_ptr<SsiClient::AlarmEventArgs>& E) {
        for (const SsiAlarmData& Alarm : E->Alarms())
            PrintAlarm("alarm", Alarm);
        std::fflush(stdout);
        Events.Add();
    });
    Client.FileEvent.Add([&](SsiClient&, const std::shared_ptr<SsiClient::FileEventArgs>& E) {
        std::printf("file %s %s (data version %lld)\n", E->FileName().c_str(),
                    ActionName(E->Action()), static_cast<long long>(E->DataVersion()));
        std::fflush(stdout);
        Events.Add();
    });
    Client.ModuleEvent.Add([&](SsiClient&, const std::shared_ptr<SsiClient::ModuleEventArgs>& E) {
        std::printf("module %lld state %u\n", static_cast<long long>(E->Key()),
                    static_cast<unsigned>(E->State()));
        std::fflush(stdout);
        Events.Add();
    });
    Client.BreakEvent.Add([](QuillmorClient&, const std::shared_ptr<EventArgs>&) {
        std::printf("connection broken, resuming\n");
    });
    // On the transport thread, like every event: printed at once, never waited on.
    Client.StatisticsEvent.Add([](QuillmorClient&, const std::shared_ptr<StatisticsEventArgs>& E) {
        std::printf("statistics %s\n", E->StatisticsJson().c_str());
        std::fflush(stdout);
    });
    Client.SetStatisticsInterval(O.StatsS);
    try {
        Client.ConnectAndWait(20000);
    } catch (const GeneralException& E) {
        std::fprintf(stderr, "ssi-watch: %s\n", E.what());
        return 3;
    }
    for (const SsiAlarmData& Alarm : Client.GetCurrentAlarms())
        PrintAlarm("current", Alarm);
    Client.MonitorNewAlarmEvents(true);
    Client.MonitorFileEvents(true);
    Client.MonitorModuleEvents(true);
    std::printf("watching\n");
    std::fflush(stdout);
    Events.WaitFor(O.Count, O.Wait);
    Client.Disconnect();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options O;
    if (!Parse(argc, argv, O)) {
        std::fprintf(stderr, "usage: ssi-watch [-m MODULE] [-n COUNT] [-w SECONDS] [-s SECONDS] "
                             "HOST USER\n"
                             "       (the password comes from QUILLMOR_PASSWORD)\n");
        return 2;
    }
    const char* PasswordP = std::getenv("QUILLMOR_PASSWORD");
    if (!PasswordP) {
        std::fprintf(stderr, "ssi-watch: set QUILLMOR_PASSWORD\n");
        return 2;
    }
    static CEventCount Events; // outlives the signal thread
    StopOnSignals(Events);
    QuillmorFramework::StartFramework();
    int Exit = 1;
    try {
        Exit = Watch(O, PasswordP, Events);
    } catch (const Exception& E) {
        std::fprintf(stderr, "ssi-watch: %s\n", E.what());
    }
    QuillmorFramework::StopFramework();
    return Exit;
}
