// SqiPage, the tallies of one subzone for one hour, and SqiPageCltn, the pages of a range of
// hours that SqiClient::GetPageCltn fetches.
#pragma once

#include "Tavrin/DisposableRef.h"
#include "Tavrin/SqiTallies.h"

#include <cstdint>
#include <memory>
#include <vector>

class CSqiPageSet;
struct QmfStatData_Subzone;

namespace Tavrin::QuillmorDotNet {

class SqiClient;

// A copy of one page record, so it stays valid after its collection is disposed. Every
// accessor raises ObjectDisposedException after Dispose().
class SqiPage
{
public:
    // Copies the record (for the library).
    explicit SqiPage(const QmfStatData_Subzone& pageData);
    ~SqiPage();
    SqiPage(const SqiPage&) = delete;
    SqiPage& operator=(const SqiPage&) = delete;

    // The tally of that kind; a value outside the enumeration gives an all-zero tally.
    Tavrin::QuillmorDotNet::SqiMsgTally SqiMsgTally(SqiMsgTallyType type) const;
    // The 8 forward and the 8 reverse channel tallies, in new arrays.
    std::vector<Tavrin::QuillmorDotNet::SqiFchTally> SqiFchTally() const;
    std::vector<Tavrin::QuillmorDotNet::SqiRchTally> SqiRchTally() const;
    SqiHoldTime QueueTime() const;
    SqiHoldTime ProcTime() const;
    void Dispose();

private:
    const QmfStatData_Subzone& Live() const;

    DisposableBox<QmfStatData_Subzone> m_PageData;
};

// Every operation raises ObjectDisposedException after Dispose().
class SqiPageCltn
{
public:
    // A collection without a page set, until the library gives it one.
    SqiPageCltn();
    ~SqiPageCltn();
    SqiPageCltn(const SqiPageCltn&) = delete;
    SqiPageCltn& operator=(const SqiPageCltn&) = delete;

    // 0 without a page set.
    int64_t PageCount();
    // A new page over page pageNum; empty without a page set. A negative number raises
    // ArgumentOutOfRangeException "pageNum must be non-negative.", one at or above PageCount()
    // "pageNum must be less than PageCount.".
    std::unique_ptr<SqiPage> Page(int64_t pageNum);
    void Dispose();

private:
    friend class SqiClient;
    // Takes a reference on the page set, which is decoded; null raises ArgumentNullException
    // "pageSet cannot be null.".
    void SetPageSet(CSqiPageSet* pageSet);

    DisposableRef<CSqiPageSet> m_CSqiPageSet;
};

} // namespace Tavrin::QuillmorDotNet
