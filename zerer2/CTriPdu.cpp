// The transport PDU's construction, out-of-line data and log lines.
#include "ZerER/CTriPdu.h"

#include "ZerER/CTriLogBase.h"

#include <cstdarg>
#include <cstdio>

// The type sits in the top two bits and the other six start as zero: type 2 gives 0x80.
CTriPdu::CTriPdu(uint32_t PduID, uint8_t Type, bool UseLog)
    : m_PduInfo(static_cast<uint8_t>(Type << 6)), m_PduID(PduID), m_UseLog(UseLog)
{
}

void CTriPdu::Attach(TQmfRef<CTriOda> OdaP, bool Trunc)
{
    m_OdaP = OdaP;
    m_OdaTrunc = Trunc;
}

const char* CTriPdu::PduTypeNameP() const
{
    static const char* const Names[] = {"Req", "Rsp", "Evt", "???"};
    return Names[PduType()];
}

// The text is only formatted and kept here; LogOb or LogIb writes it later. A second call replaces
// it, and text beyond the buffer is cut.
void CTriPdu::LogMsg(const char* FmtP, ...)
{
    if (!m_UseLog) return;
    va_list Args;
    va_start(Args, FmtP);
    std::vsnprintf(m_LogText, sizeof m_LogText, FmtP, Args);
    va_end(Args);
}

void CTriPdu::LogOb(CTriLogBase* LogP) const
{
    LogLine(LogP, "-> %s(%u) %s", "-> %s(--) %s");
}

void CTriPdu::LogIb(CTriLogBase* LogP) const
{
    LogLine(LogP, "<- %s(%u) %s", "<- %s(--) %s");
}

// The two formats take different arguments: only NumberedP has a place for the serial number, so
// each must stay with its own call.
void CTriPdu::LogLine(CTriLogBase* LogP, const char* NumberedP, const char* UnnumberedP) const
{
    if (!LogP || !m_UseLog || m_LogText[0] == '\0') return;
    if (m_SerN == NoSerN)
        LogP->LogEvent('i', UnnumberedP, PduTypeNameP(), m_LogText);
    else
        LogP->LogEvent('i', NumberedP, PduTypeNameP(), m_SerN, m_LogText);
}
