// CSimLines: the lines the simulator prints and logs, told to the services that show them (the
// status display's log files). Listeners are called on the thread that wrote the line, under
// the list's lock: they take the line and return at once, and never write a line themselves.
#pragma once

#include "Qmf/CQmfLogSink.h"
#include "Qmf/TQmfRef.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

enum class SimLineSource : uint8_t
{
    // The simulator's summary lines (CSimulator::Print).
    Print,
    // The transport's and the sessions' log lines.
    Log,
};

class CSimLines
{
public:
    using Listener = std::function<void(SimLineSource Source, char Level, const std::string& Text)>;

    void Listen(Listener L);
    void Publish(SimLineSource Source, char Level, const std::string& Text) const;
    // No listener is called once this returns.
    void Clear();

    // A sink that publishes every line to LinesP as SimLineSource::Log before handing it to
    // NextP (which may be null); it keeps LinesP for as long as the transport holds it.
    static TQmfRef<CQmfLogSink> Tee(std::shared_ptr<CSimLines> LinesP, TQmfRef<CQmfLogSink> NextP);

private:
    mutable std::mutex m_Lock;
    std::vector<Listener> m_Listeners;
};
