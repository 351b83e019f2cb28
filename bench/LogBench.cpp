// Logging throughput: lines through a logger to ordinary files with the log task draining,
// against formatting the same lines and writing their record and header bytes directly.
#include "Qmf/CQmfDiskFilesystem.h"
#include "Qmf/CQmfLogTask.h"
#include "Qmf/CQmfLogger.h"
#include "Qmf/CQmfManualTime.h"
#include "Qmf/QmfLogHead.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

namespace {

constexpr int LinesPerBatch = 1000;
constexpr uint32_t SizeKb = 1024; // 4096 slots: the ring wraps during a run

// Each batch is logged and then waited for, so the time covers writing the lines as well.
void LogLinesOurs(benchmark::State& State)
{
    TempDir Dir;
    CQmfDiskFilesystem Fs(Dir.Path().c_str());
    CQmfManualTime Clock(ACE_Time_Value(1000));
    TQmfRef<CQmfLogTask> TaskP(new CQmfLogTask(nullptr, &Fs, 4 << 20, &Clock));
    TQmfRef<CQmfLogger> LoggerP(TaskP->CreateLogger("bench", "ab", SizeKb, true));
    int64_t Line = 0;
    int64_t Waits = 0;
    for (auto _ : State) {
        for (int i = 0; i < LinesPerBatch; ++i, ++Line) {
            while (!LoggerP->LogEvent('i', "-> request (%lld) from endpoint %s, %d bytes",
                                      static_cast<long long>(Line), "Ssi_127.0.0.2", 96)) {
                ++Waits; // the pool is full until the task catches up
                std::this_thread::yield();
            }
        }
        TaskP->Sync();
    }
    State.SetItemsProcessed(State.iterations() * LinesPerBatch);
    State.counters["pool_waits"] = static_cast<double>(Waits);
}

void LogLinesRef(benchmark::State& State)
{
    TempDir Dir;
    const std::string Path = Dir.File("ref");
    const int Fd = ::open(Path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const uint32_t Slots = SizeKb * 4;
    if (Fd < 0 || ::ftruncate(Fd, off_t(QmfLogFileBytes(Slots))) != 0) {
        State.SkipWithError("cannot create the file");
        return;
    }
    QmfLogHead Head;
    Head.Init(Slots, "ab");
    QmfLogRow Row{};
    int64_t Line = 0;
    for (auto _ : State) {
        for (int i = 0; i < LinesPerBatch; ++i, ++Line) {
            Row.Level = 'i';
            const int Len = std::snprintf(Row.Text, sizeof Row.Text,
                                          "-> request (%lld) from endpoint %s, %d bytes",
                                          static_cast<long long>(Line), "Ssi_127.0.0.2", 96);
            benchmark::DoNotOptimize(
                ::pwrite(Fd, &Row, QmfLogRowHeadSize + Len + 1, QmfLogSlotOffset(Head.Next)));
            Head.Advance();
            Head.SetSum();
            benchmark::DoNotOptimize(::pwrite(Fd, &Head, sizeof Head, 0));
        }
    }
    State.SetItemsProcessed(State.iterations() * LinesPerBatch);
    ::close(Fd);
}

} // namespace

BENCHMARK(LogLinesOurs)->Name("LogLines/Ours")->UseRealTime();
BENCHMARK(LogLinesRef)->Name("LogLines/Ref")->UseRealTime();

BENCHMARK_MAIN();
