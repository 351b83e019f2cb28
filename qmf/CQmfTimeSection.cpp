// Named shared clocks: the section a clock attaches to, and a reader following a writer that
// has replaced the section under the same name.
#include "Qmf/CQmfTime.h"

#include "qmf/CQmfClockSignal.h"
#include "qmf/CQmfTimeData.h"

#include <ace/Guard_T.h>

#include <cstdint>

using namespace QmfTimeData;

namespace {

// Two mappings of one section read alike; a section made by a new writer differs at least in
// its local stamps.
bool SameClock(const CQmfTime::GlobalData& A, const CQmfTime::GlobalData& B)
{
    CQmfTime::TimeRec RecA{}, RecB{};
    const bool SetA = ReadCurrent(A, RecA);
    const bool SetB = ReadCurrent(B, RecB);
    return Load(A.UpdateCount) == Load(B.UpdateCount) && SetA == SetB &&
           Usec(RecA.LocalStamp) == Usec(RecB.LocalStamp) && Usec(RecA.Offset) == Usec(RecB.Offset);
}

} // namespace

// A writer creates the section, or opens it when the name exists already. The section's size
// comes from whoever created it and is checked before its data is used.
std::unique_ptr<CQmfTime::Attachment> CQmfTime::OpenSection() const
{
    TQmfRef<CQmfProcBuf> BufP;
    if (m_Writer) BufP = CQmfProcBuf::Create(m_TimeId.c_str(), sizeof(GlobalData));
    if (!BufP) BufP = CQmfProcBuf::Open(m_TimeId.c_str());
    if (!BufP || BufP->Size() < sizeof(GlobalData)) return nullptr;
    uint8_t* DataP = BufP->DataP();
    if (reinterpret_cast<uintptr_t>(DataP) % alignof(GlobalData) != 0) return nullptr;
    return std::unique_ptr<Attachment>(
        new Attachment{reinterpret_cast<GlobalData*>(DataP), 0, BufP});
}

// A writer that restarts creates a new section, while its readers still map the old one (the
// name goes with its creator). A reader whose clock is not valid therefore looks, at most once
// per SectionCheckUsec, whether the name now leads to another section, and moves to it.
void CQmfTime::FollowReplacedSection() const
{
    const int64_t Now = CQmfClockSignal::MonotonicUsec();
    ACE_Guard<ACE_Thread_Mutex> Lock(m_Lock);
    if (Now < m_NextSectionCheckUsec) return;
    m_NextSectionCheckUsec = Now + SectionCheckUsec;
    std::unique_ptr<Attachment> NewP = OpenSection();
    const Attachment* OldP = Attached();
    if (!NewP || !OldP || SameClock(*NewP->DataP, *OldP->DataP)) return;
    Publish(std::move(NewP));
}
