// The status display clients of the simulator tests: what they were sent.
#include "SdiSimFixture.h"

#include "Interface/CSdiLogMsgList.h"
#include "Interface/CSdiUpdateList.h"
#include "support/WaitFor.h"

#include <sstream>

namespace SdiSim {

namespace {

// The overloads are tried in a fixed order and the first one that succeeds decides the text, so a
// double is tested before the integers. Doubles print with the stream's default six significant
// digits: 2.5 gives "2.5", but 1234567.0 gives "1.23457e+06". If no overload succeeds, the text is
// empty.
std::string ValueText(const CSdiUpdate& U)
{
    std::ostringstream Out;
    double D = 0;
    int32_t I = 0;
    uint32_t N = 0;
    const char* TextP = nullptr;
    if (U.GetVal(&D))
        Out << D;
    else if (U.GetVal(&I))
        Out << I;
    else if (U.GetVal(&N))
        Out << N;
    else if (U.GetVal(&TextP))
        Out << TextP;
    return Out.str();
}

} // namespace

void CRecordingClient::Notify_Update(TQmfRef<CSdiLogMsgList> ListP)
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    while (const CSdiLogMsg* MsgP = ListP->NextP())
        m_Messages[MsgP->FileNum()].push_back(MsgP->MsgP());
}

void CRecordingClient::Notify_Update(TQmfRef<CSdiUpdateList> ListP)
{
    // The maps are filled here and read by the polling accessors, so both sides hold m_Lock.
    std::lock_guard<std::mutex> Guard(m_Lock);
    while (const CSdiUpdate* UpdateP = ListP->NextUpdateP()) {
        // The value is overwritten but the count below still rises, so an update that repeats the
        // same value is visible through UpdatesOf and not through Field.
        m_Fields[{UpdateP->PageNum(), UpdateP->FieldNum()}] = ValueText(*UpdateP);
        ++m_Updates[UpdateP->PageNum()];
    }
}

std::string CRecordingClient::Field(uint32_t PageNum, uint32_t FieldNum) const
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    const auto It = m_Fields.find({PageNum, FieldNum});
    return It == m_Fields.end() ? std::string() : It->second;
}

size_t CRecordingClient::UpdatesOf(uint32_t PageNum) const
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    const auto It = m_Updates.find(PageNum);
    return It == m_Updates.end() ? 0 : It->second;
}

std::vector<std::string> CRecordingClient::Messages(uint32_t FileNum) const
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    const auto It = m_Messages.find(FileNum);
    return It == m_Messages.end() ? std::vector<std::string>() : It->second;
}

bool CRecordingClient::WaitField(uint32_t PageNum, uint32_t FieldNum,
                                 const std::string& Value) const
{
    // Field takes and releases m_Lock on each poll, which lets notifications in between polls. The
    // mutex is not recursive, so a caller must not hold it here.
    return WaitFor([&] { return Field(PageNum, FieldNum) == Value; });
}

} // namespace SdiSim
