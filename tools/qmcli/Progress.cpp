// The progress line of long work, drawn by a thread of its own while the work blocks.
#include "qmcli/Progress.h"

#include "qmcli/Output.h"

#include <algorithm>

CProgress::CProgress(COutput& Out, std::string Text, std::chrono::milliseconds Delay)
    : m_Out(Out), m_Text(std::move(Text))
{
    if (!m_Out.ShowsProgress()) return;
    // Work that shows its progress at once has its line before it starts.
    if (Delay.count() == 0) m_Out.Progress(m_Text + ", 0 s");
    m_Ticker = std::thread([this, Delay] { Tick(Delay); });
}

CProgress::~CProgress()
{
    if (!m_Ticker.joinable()) return;
    {
        std::lock_guard<std::mutex> Guard(m_Lock);
        m_Done = true;
    }
    m_Cv.notify_all();
    m_Ticker.join();
    m_Out.EndProgress();
}

void CProgress::SetDetail(std::string Detail)
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    m_Detail = std::move(Detail);
    if (m_Ticker.joinable() && !m_Done) m_Out.Progress(Line());
}

std::string CProgress::Line() const
{
    const auto Seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - m_Start)
            .count();
    return m_Text + (m_Detail.empty() ? "" : ", " + m_Detail) + ", " + std::to_string(Seconds) +
           " s";
}

void CProgress::Tick(std::chrono::milliseconds Delay)
{
    std::unique_lock<std::mutex> Guard(m_Lock);
    auto Next = m_Start + std::max(Delay, std::chrono::milliseconds(1000));
    while (!m_Cv.wait_until(Guard, Next, [this] { return m_Done; })) {
        m_Out.Progress(Line());
        Next += std::chrono::seconds(1);
    }
}
