// CProgress: the progress line of long work, "backup to b1: waiting for the outcome, 12 s",
// redrawn each second with the time taken and removed when the work ends. It is drawn only where
// the output shows progress (a terminal, no --json; see COutput) and only once the work has
// taken Delay, so that quick work draws nothing.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class COutput;

class CProgress
{
public:
    CProgress(COutput& Out, std::string Text,
              std::chrono::milliseconds Delay = std::chrono::seconds(1));
    ~CProgress();
    // Detail is drawn after the text, now and at each redraw ("reading devices, 1200 devices,
    // 3 s"). Any thread.
    void SetDetail(std::string Detail);
    CProgress(const CProgress&) = delete;
    CProgress& operator=(const CProgress&) = delete;

private:
    void Tick(std::chrono::milliseconds Delay);
    // The text, the detail and the time taken; the lock held.
    std::string Line() const;

    COutput& m_Out;
    const std::string m_Text;
    const std::chrono::steady_clock::time_point m_Start = std::chrono::steady_clock::now();
    std::mutex m_Lock;
    std::condition_variable m_Cv;
    bool m_Done = false;
    std::string m_Detail;
    std::thread m_Ticker;
};
