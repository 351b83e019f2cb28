// SqiPage and SqiPageCltn: page records of a native page set as tallies.
#include "Tavrin/SqiPage.h"

#include "Interface/CSqiPageSet.h"
#include "Tavrin/PlatformExceptions.h"
#include "facade/FacadeText.h"

#include <algorithm>

namespace Tavrin::QuillmorDotNet {

namespace {

// Presents the records of a native page set as tallies and hold times. A collection hands out
// pages by number, and each page keeps its own copy of its record, from which the tallies are
// built on request. Tallies takes the array length from the record's type, so the result has one
// entry per native element.
template <typename TallyT, typename RecordT, size_t N>
std::vector<TallyT> Tallies(const RecordT (&Records)[N])
{
    return std::vector<TallyT>(std::begin(Records), std::end(Records));
}

} // namespace

SqiPage::SqiPage(const QmfStatData_Subzone& pageData)
{
    m_PageData.Reset(std::make_unique<QmfStatData_Subzone>(pageData));
}

SqiPage::~SqiPage()
{
    Dispose();
}

void SqiPage::Dispose()
{
    m_PageData.Dispose();
}

const QmfStatData_Subzone& SqiPage::Live() const
{
    return m_PageData.Live("Tavrin.QuillmorDotNet.SqiPage");
}

SqiMsgTally SqiPage::SqiMsgTally(SqiMsgTallyType type) const
{
    const QmfStatData_Subzone& Page = Live();
    // A negative type would wrap to a large index, -1 to 4294967295, so the single comparison
    // below turns away both ends and gives a default tally.
    const auto Index = static_cast<uint32_t>(type);
    return Index < SqiMsgTallyCount ? Tavrin::QuillmorDotNet::SqiMsgTally(Page.MsgTally[Index])
                                    : Tavrin::QuillmorDotNet::SqiMsgTally();
}

std::vector<SqiFchTally> SqiPage::SqiFchTally() const
{
    // The full name is needed because the method of the same name hides the type inside this
    // class.
    return Tallies<Tavrin::QuillmorDotNet::SqiFchTally>(Live().FchTally);
}

std::vector<SqiRchTally> SqiPage::SqiRchTally() const
{
    return Tallies<Tavrin::QuillmorDotNet::SqiRchTally>(Live().RchTally);
}

SqiHoldTime SqiPage::QueueTime() const
{
    return SqiHoldTime(Live().QueueTime);
}

SqiHoldTime SqiPage::ProcTime() const
{
    return SqiHoldTime(Live().ProcTime);
}

SqiPageCltn::SqiPageCltn() = default;

SqiPageCltn::~SqiPageCltn()
{
    Dispose();
}

void SqiPageCltn::Dispose()
{
    m_CSqiPageSet.Dispose();
}

void SqiPageCltn::SetPageSet(CSqiPageSet* pageSet)
{
    RequireArg(pageSet, "pageSet").Decode();
    m_CSqiPageSet.Reset(pageSet);
}

int64_t SqiPageCltn::PageCount()
{
    // A disposed collection throws, while one that never got a page set counts 0 pages.
    if (m_CSqiPageSet.Disposed())
        throw ObjectDisposedException("Tavrin.QuillmorDotNet.SqiPageCltn");
    const CSqiPageSet* SetP = m_CSqiPageSet.Get();
    return SetP ? int64_t{SetP->PageCount()} : 0;
}

std::unique_ptr<SqiPage> SqiPageCltn::Page(int64_t pageNum)
{
    // Called first for its disposed check, so that this error comes before any complaint about
    // pageNum.
    const int64_t Count = PageCount();
    if (pageNum < 0) throw ArgumentOutOfRangeException("pageNum", "pageNum must be non-negative.");
    const CSqiPageSet* SetP = m_CSqiPageSet.Get();
    // Without a set there is no upper bound to test, and a non-negative number gives null. With a
    // set of 3 pages, 0 to 2 give a page and 3 throws.
    if (!SetP) return nullptr;
    if (pageNum >= Count)
        throw ArgumentOutOfRangeException("pageNum", "pageNum must be less than PageCount.");
    return std::make_unique<SqiPage>(SetP->PageRecord(uint32_t(pageNum)));
}

} // namespace Tavrin::QuillmorDotNet
