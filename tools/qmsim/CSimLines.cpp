// The simulator's lines told to their listeners, and the log sink that tells them.
#include "qmsim/CSimLines.h"

namespace {

class CTeeSink : public CQmfLogSink
{
public:
    CTeeSink(std::shared_ptr<CSimLines> LinesP, TQmfRef<CQmfLogSink> NextP)
        : m_LinesP(std::move(LinesP)), m_NextP(NextP)
    {
    }

    bool LogText(char Level, const char* TextP) override
    {
        // A null text is not published, as Publish needs a string; the next sink still gets it.
        if (TextP) m_LinesP->Publish(SimLineSource::Log, Level, TextP);
        // Without a next sink the line counts as logged.
        return m_NextP ? m_NextP->LogText(Level, TextP) : true;
    }

private:
    std::shared_ptr<CSimLines> m_LinesP;
    TQmfRef<CQmfLogSink> m_NextP;
};

} // namespace

void CSimLines::Listen(Listener L)
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    m_Listeners.push_back(std::move(L));
}

void CSimLines::Publish(SimLineSource Source, char Level, const std::string& Text) const
{
    // Held while the listeners run, so a listener that calls back into this object would deadlock.
    std::lock_guard<std::mutex> Guard(m_Lock);
    for (const Listener& L : m_Listeners)
        L(Source, Level, Text);
}

void CSimLines::Clear()
{
    // Waits for a Publish in progress, which is why no listener runs after the return.
    std::lock_guard<std::mutex> Guard(m_Lock);
    m_Listeners.clear();
}

TQmfRef<CQmfLogSink> CSimLines::Tee(std::shared_ptr<CSimLines> LinesP, TQmfRef<CQmfLogSink> NextP)
{
    return TQmfRef<CQmfLogSink>(new CTeeSink(std::move(LinesP), NextP));
}
