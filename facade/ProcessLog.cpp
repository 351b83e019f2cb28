// QuillmorLog: the handler of the process's library lines, standard error by default, and the
// sink through which the native layers reach it.
#include "facade/ProcessLog.h"

#include "Tavrin/QuillmorLog.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace Tavrin::QuillmorDotNet {

namespace {

void ToStandardError(LogLevel Level, const std::string& Text)
{
    if (Level == LogLevel::Information) return;
    std::fprintf(stderr, "quillmor: %s: %s\n", Level == LogLevel::Error ? "error" : "warning",
                 Text.c_str());
}

std::mutex g_HandlerLock;
// Shared, so that a line being written keeps the handler it started with.
std::shared_ptr<const QuillmorLog::Handler> g_HandlerP;

std::shared_ptr<const QuillmorLog::Handler> CurrentHandler()
{
    std::lock_guard<std::mutex> Guard(g_HandlerLock);
    return g_HandlerP;
}

LogLevel LevelOf(char Level)
{
    return Level == 'e'   ? LogLevel::Error
           : Level == 'w' ? LogLevel::Warning
                          : LogLevel::Information;
}

class CProcessLogSink final : public CQmfLogSink
{
public:
    bool LogText(char Level, const char* TextP) override
    {
        QuillmorLog::Write(LevelOf(Level), TextP ? TextP : "");
        return true;
    }
};

} // namespace

void QuillmorLog::SetHandler(Handler handler)
{
    auto NewP = handler ? std::make_shared<const Handler>(std::move(handler)) : nullptr;
    std::lock_guard<std::mutex> Guard(g_HandlerLock);
    g_HandlerP = std::move(NewP);
}

void QuillmorLog::Write(LogLevel level, const std::string& text)
{
    const auto HandlerP = CurrentHandler();
    if (HandlerP)
        (*HandlerP)(level, text);
    else
        ToStandardError(level, text);
}

TQmfRef<CQmfLogSink> ProcessLogSink()
{
    static CQmfLogSink* const SinkP = [] {
        auto* P = new CProcessLogSink;
        P->AddRef(); // the process's reference, never dropped
        return P;
    }();
    return TQmfRef<CQmfLogSink>(SinkP);
}

} // namespace Tavrin::QuillmorDotNet
