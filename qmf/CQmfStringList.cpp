// Writing and reading string lists in out-of-line data.
#include "Qmf/CQmfStringList.h"

#include "Qmf/CQmfSegOda.h"

#include <cstring>

namespace {

// Packs strings into one out-of-line buffer, each with its NUL and an empty string after the last,
// and reads them back. AddString renews the closing NUL after each string, so the buffer is a
// complete list between calls. NextP has nothing to return until Decode has run.
CTriOda* NewSegment(uint32_t Size, CQmfPool* PoolP)
{
    return QmfPoolNew<CQmfSegOda>(PoolP, Size, PoolP);
}

} // namespace

CQmfStringListOdaSrc::CQmfStringListOdaSrc(uint32_t DataSize, CQmfPool* PoolP)
    : m_OdaP(NewSegment(DataSize + 1, PoolP)), m_Capacity(DataSize + 1)
{
    m_OdaP->DataP()[0] = 0;
}

bool CQmfStringListOdaSrc::AddString(const char* StringP)
{
    if (!StringP || !*StringP) return false;
    uint64_t Len = std::strlen(StringP) + 1;
    // The extra 1 is for the closing NUL: with a DataSize of 8, "abc" fits twice (4 + 4 + 1 = 9)
    // and a third is refused.
    if (m_Used + Len + 1 > m_Capacity) return false;
    uint8_t* DstP = m_OdaP->DataP() + m_Used;
    std::memcpy(DstP, StringP, Len);
    m_Used += uint32_t(Len);
    DstP[Len] = 0;
    return true;
}

CQmfStringList::CQmfStringList(TQmfRef<CTriOda> OdaP) : m_OdaP(OdaP) {}

bool CQmfStringList::Decode()
{
    if (m_Decoded) return true;
    m_Strings.clear();
    m_Cursor = 0;
    if (!m_OdaP) return false;
    const auto* DataP = reinterpret_cast<const char*>(m_OdaP->DataP());
    uint32_t End = m_OdaP->Used();
    if (End > m_OdaP->Size()) End = m_OdaP->Size();
    for (uint32_t Off = 0; Off < End;) {
        const void* NulP = std::memchr(DataP + Off, 0, End - Off);
        if (!NulP) return false;
        uint32_t NulOff = uint32_t(static_cast<const char*>(NulP) - DataP);
        if (NulOff == Off) {
            m_Decoded = true;
            return true;
        }
        // Points into the buffer without copying, so the strings last only as long as m_OdaP's
        // data.
        m_Strings.push_back(DataP + Off);
        Off = NulOff + 1;
    }
    return false;
}

const char* CQmfStringList::NextP()
{
    return m_Cursor < m_Strings.size() ? m_Strings[m_Cursor++] : nullptr;
}
