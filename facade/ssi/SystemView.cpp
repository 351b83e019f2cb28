// SystemView, its computer entries and its subscriber: bounded reads of a system view image.
#include "Tavrin/SystemView.h"

#include "Qmf/QmfResultCodes.h"
#include "Tavrin/GeneralException.h"
#include "Tavrin/PlatformExceptions.h"
#include "facade/FacadeText.h"
#include "facade/ssi/SystemViewImage.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

namespace Tavrin::QuillmorDotNet {

namespace {

// Reads computers, user fields and message texts out of a view image that lies in a named buffer.
// A read takes a counted reference from Buf() under the lock, lays a short-lived CSystemViewImage
// over it and copies the value out, so a change in the buffer shows at the next call. Dispose()
// drops the object's reference, after which Buf() raises ObjectDisposedException. A ComputerNode
// holds its own reference and a host index, so it stays usable after its view is disposed.
constexpr size_t MaxSectionName = 127;
constexpr size_t MaxUrlArg = sizeof(SystemViewHost::Url) - 1;

using MessageList = const SystemViewMessage* (CSystemViewImage::*)(uint32_t*) const;

// The text of Code in one of the image's message lists, or Unknown.
std::string MessageText(const CQmfProcBuf& Buf, MessageList List, int64_t Code,
                        const char* UnknownP)
{
    uint32_t Count = 0;
    const SystemViewMessage* EntriesP = (CSystemViewImage(Buf).*List)(&Count);
    // The cast keeps the low 32 bits, so code -1 looks up the entry stored as 0xFFFFFFFF.
    const SystemViewMessage* FoundP = SystemViewFind(EntriesP, Count, uint32_t(Code));
    return FoundP ? CSystemViewImage::Text(FoundP->Text, sizeof FoundP->Text) : UnknownP;
}

} // namespace

// Below the size of a head the subtraction would wrap and make m_Room huge, hence the
// precondition. Only whole entries count: 300 bytes behind the head give room for 2.
CSystemViewImage::CSystemViewImage(const CQmfProcBuf& Buf)
    : m_HeadP(reinterpret_cast<SystemViewHead*>(Buf.DataP())),
      m_MessagesP(reinterpret_cast<SystemViewMessage*>(Buf.DataP() + sizeof(SystemViewHead))),
      m_Room((Buf.Size() - sizeof(SystemViewHead)) / sizeof(SystemViewMessage))
{
}

uint32_t CSystemViewImage::HostCount() const
{
    return std::min(m_HeadP->HostCount, SystemViewHead::MaxHosts);
}

const SystemViewMessage* CSystemViewImage::Errors(uint32_t* CountP) const
{
    *CountP = std::min(m_HeadP->ErrorCount, m_Room);
    return m_MessagesP;
}

// Alarms start behind the errors that fit. With room for 10 entries, 8 errors and a stored
// AlarmCount of 5, the count is 2; Errors() stays within m_Room, so the difference cannot wrap.
const SystemViewMessage* CSystemViewImage::Alarms(uint32_t* CountP) const
{
    uint32_t ErrorCount = 0;
    Errors(&ErrorCount);
    *CountP = std::min(m_HeadP->AlarmCount, m_Room - ErrorCount);
    return m_MessagesP + ErrorCount;
}

std::string CSystemViewImage::Text(const char* FieldP, size_t Size)
{
    return std::string(FieldP, ::strnlen(FieldP, Size));
}

// Size must be at least 1, or Size - 1 wraps. Zeroing the rest terminates the text and wipes what
// a longer earlier value left: "abc" in 32 bytes gets 29 zeros.
void CSystemViewImage::SetText(char* FieldP, size_t Size, const char* TextP)
{
    const size_t Len = ::strnlen(TextP, Size - 1);
    std::memcpy(FieldP, TextP, Len);
    std::memset(FieldP + Len, 0, Size - Len);
}

const SystemViewMessage* SystemViewFind(const SystemViewMessage* EntriesP, uint32_t Count,
                                        uint32_t Code)
{
    const auto Wanted = static_cast<int32_t>(Code);
    const SystemViewMessage* EndP = EntriesP + Count;
    // The test is "greater than" because the codes fall: among 7, 3, -2 a search for 3 stops at 3,
    // and one for 5 stops there too but yields null. Compared unsigned, -2 would belong first and
    // the search would fail.
    const SystemViewMessage* AtP =
        std::lower_bound(EntriesP, EndP, Wanted, [](const SystemViewMessage& Entry, int32_t Value) {
            return static_cast<int32_t>(Entry.Code) > Value;
        });
    return AtP != EndP && static_cast<int32_t>(AtP->Code) == Wanted ? AtP : nullptr;
}

SystemView::ComputerNode::ComputerNode(TQmfRef<CQmfProcBuf> BufP, uint32_t Index)
    : m_BufP(std::move(BufP)), m_Index(Index)
{
}

SystemView::ComputerNode::~ComputerNode()
{
    Dispose();
}

void SystemView::ComputerNode::Dispose()
{
    // Declared before the guard and so destroyed after it: the reference is released with the lock
    // already free. A second Dispose() finds null and changes nothing.
    TQmfRef<CQmfProcBuf> Dropped;
    std::lock_guard<std::mutex> Guard(m_Lock);
    Dropped = m_BufP;
    m_BufP = nullptr;
}

// The returned reference keeps the buffer alive for the caller even if Dispose() runs on another
// thread meanwhile.
TQmfRef<CQmfProcBuf> SystemView::ComputerNode::Buf()
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    if (!m_BufP) throw ObjectDisposedException("Tavrin.QuillmorDotNet.SystemView.ComputerNode");
    return m_BufP;
}

std::string SystemView::ComputerNode::Url()
{
    const TQmfRef<CQmfProcBuf> BufP = Buf();
    const SystemViewHost& Entry = CSystemViewImage(*BufP).Host(m_Index);
    return CSystemViewImage::Text(Entry.Url, sizeof Entry.Url);
}

int64_t SystemView::ComputerNode::Index()
{
    const TQmfRef<CQmfProcBuf> BufP = Buf();
    return int64_t{CSystemViewImage(*BufP).Host(m_Index).CompIndex};
}

int64_t SystemView::ComputerNode::ModuleMask()
{
    const TQmfRef<CQmfProcBuf> BufP = Buf();
    return int64_t{CSystemViewImage(*BufP).Host(m_Index).ModuleMask};
}

int64_t SystemView::ComputerNode::Esn()
{
    const TQmfRef<CQmfProcBuf> BufP = Buf();
    return int64_t{CSystemViewImage(*BufP).Host(m_Index).Esn};
}

bool SystemView::ComputerNode::Primary()
{
    const TQmfRef<CQmfProcBuf> BufP = Buf();
    return CSystemViewImage(*BufP).Host(m_Index).Primary == 1;
}

bool SystemView::ComputerNode::Master()
{
    const TQmfRef<CQmfProcBuf> BufP = Buf();
    return CSystemViewImage(*BufP).Host(m_Index).Master == 1;
}

SystemView::SystemView(const char* FullTypeNameP, TQmfRef<CQmfProcBuf> BufP)
    : m_FullTypeNameP(FullTypeNameP), m_BufP(std::move(BufP))
{
}

SystemView::~SystemView()
{
    Dispose();
}

void SystemView::Dispose()
{
    TQmfRef<CQmfProcBuf> Dropped;
    std::lock_guard<std::mutex> Guard(m_Lock);
    Dropped = m_BufP;
    m_BufP = nullptr;
}

// The prefix takes 15 of the 127 bytes, so 112 bytes of Name count, and names that differ only
// behind them share one section. Publisher and subscriber both use this, which makes their names
// agree.
std::string SystemView::SectionName(const std::string& Name)
{
    return ("QuillmorClient_" + Name).substr(0, MaxSectionName);
}

TQmfRef<CQmfProcBuf> SystemView::Buf()
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    if (!m_BufP) throw ObjectDisposedException(m_FullTypeNameP);
    return m_BufP;
}

std::string SystemView::UserID()
{
    const TQmfRef<CQmfProcBuf> BufP = Buf();
    const SystemViewHead& Head = CSystemViewImage(*BufP).Head();
    return CSystemViewImage::Text(Head.UserId, sizeof Head.UserId);
}

std::string SystemView::UserPW()
{
    const TQmfRef<CQmfProcBuf> BufP = Buf();
    const SystemViewHead& Head = CSystemViewImage(*BufP).Head();
    return CSystemViewImage::Text(Head.UserPw, sizeof Head.UserPw);
}

SsiUserGroupLevel SystemView::UserLevel()
{
    const TQmfRef<CQmfProcBuf> BufP = Buf();
    return static_cast<SsiUserGroupLevel>(CSystemViewImage(*BufP).Head().UserLevel);
}

int64_t SystemView::HostCount()
{
    const TQmfRef<CQmfProcBuf> BufP = Buf();
    return int64_t{CSystemViewImage(*BufP).HostCount()};
}

std::unique_ptr<SystemView::ComputerNode> SystemView::Host(int64_t i)
{
    TQmfRef<CQmfProcBuf> BufP = Buf();
    // The cast turns a negative i into a huge number, so one comparison rejects both ends.
    if (static_cast<uint64_t>(i) >= CSystemViewImage(*BufP).HostCount()) return nullptr;
    return std::unique_ptr<ComputerNode>(new ComputerNode(std::move(BufP), uint32_t(i)));
}

// The first match in image order, or null. Image holds bare pointers and relies on BufP, which is
// moved into the node only after the match.
template <typename Match>
std::unique_ptr<SystemView::ComputerNode> SystemView::FirstHost(Match&& Matches)
{
    TQmfRef<CQmfProcBuf> BufP = Buf();
    const CSystemViewImage Image(*BufP);
    for (uint32_t i = 0; i < Image.HostCount(); ++i)
        if (Matches(Image.Host(i)))
            return std::unique_ptr<ComputerNode>(new ComputerNode(std::move(BufP), i));
    return nullptr;
}

// Compared in 64 bits: an esn that is negative or too large for 32 bits matches no host instead of
// wrapping onto one.
std::unique_ptr<SystemView::ComputerNode> SystemView::HostByEsn(int64_t esn)
{
    return FirstHost([esn](const SystemViewHost& H) { return int64_t{H.Esn} == esn; });
}

std::unique_ptr<SystemView::ComputerNode> SystemView::HostByUrl(StringArg url)
{
    const char* UrlP = RequireText(url, "url");
    // Cut like the stored URL, so that an address longer than 113 bytes still finds its entry.
    const std::string Wanted(UrlP, ::strnlen(UrlP, MaxUrlArg));
    return FirstHost([&Wanted](const SystemViewHost& H) {
        return ::strcasecmp(CSystemViewImage::Text(H.Url, sizeof H.Url).c_str(), Wanted.c_str()) ==
               0;
    });
}

// A computer's primary and redundant entries share one CompIndex, so the flag decides between
// them.
std::unique_ptr<SystemView::ComputerNode> SystemView::HostByCompIndex(int64_t index, bool primary)
{
    const uint32_t Wanted = static_cast<uint32_t>(index);
    return FirstHost([=](const SystemViewHost& H) {
        return H.CompIndex == Wanted && H.Primary == (primary ? 1 : 0);
    });
}

std::unique_ptr<SystemView::ComputerNode> SystemView::MasterHost(bool primary)
{
    return FirstHost(
        [=](const SystemViewHost& H) { return H.Master == 1 && H.Primary == (primary ? 1 : 0); });
}

std::string SystemView::AlarmMessage(int64_t code)
{
    // The temporary reference from Buf() lives until the full expression ends, which covers the
    // search in the buffer.
    return MessageText(*Buf(), &CSystemViewImage::Alarms, code, "Unknown Alarm");
}

std::string SystemView::ErrorMessage(int64_t code)
{
    return MessageText(*Buf(), &CSystemViewImage::Errors, code, "Unknown Error");
}

namespace {

TQmfRef<CQmfProcBuf> OpenView(StringArg Name)
{
    RequireText(Name, "Name");
    TQmfRef<CQmfProcBuf> BufP = CQmfProcBuf::Open(SystemView::SectionName(Name.c_str()).c_str());
    if (!BufP)
        throw GeneralException(int64_t{QmfRc::FileNotFound},
                               std::string("System view '") + Name.c_str() + "' does not exist.");
    // Has to precede any CSystemViewImage, whose constructor assumes a whole head.
    if (!CSystemViewImage::Fits(*BufP))
        throw GeneralException(int64_t{QmfRc::InvalidFormat},
                               std::string("System view '") + Name.c_str() +
                                   "' does not hold a system view image.");
    return BufP;
}

} // namespace

SystemView_Sub::SystemView_Sub(StringArg Name)
    : SystemView("Tavrin.QuillmorDotNet.SystemView_Sub", OpenView(Name))
{
}

SystemView_Sub::~SystemView_Sub() = default;

} // namespace Tavrin::QuillmorDotNet
