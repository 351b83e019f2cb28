// Receivers of the asynchronous messaging requests: each reads its answer with CmiAnswer and
// logs what it hands over.
#include "Interface/CCmiRspRx.h"

#include "Interface/CmiAnswer.h"
#include "Interface/CmiPdu.h"
#include "Qmf/QmfXdr.h"
#include "ZerER/CTriEndpoint.h"

// Turns an arrived answer PDU into one call on the receiver: ProcResult with a code, or Reply with
// the value. The classes differ in the CmiAnswer overload they use, and that function decides
// whether the PDU is of the expected kind. They pass 0 as transaction result, since a PDU is at
// hand. Where there is a log, answers carrying a value are logged before they are handed over.
void CCmiRspRx_General::ProcPdu(TQmfRef<CTriPdu> PduP)
{
    ProcResult(CmiAnswer(0, PduP));
}

void CCmiRspRx_Cookie::ProcPdu(TQmfRef<CTriPdu> PduP)
{
    const auto* CookieRspP = dynamic_cast<const CCmiPdu_RspCookie*>(PduP.Get());
    // Both fields are logged as received, even with a nonzero result, for which CmiAnswer does not
    // hand out the cookie.
    if (CookieRspP && LogP()) {
        uint32_t Result = 0, Cookie = 0;
        CookieRspP->Value1(&Result);
        CookieRspP->Value2(&Cookie);
        LogP()->LogEvent('i', "<- Rsp(%u) %s (Result: %08X, Cookie: %08X)", PduP->SerN(), NameP(),
                         Result, Cookie);
    }
    uint32_t Cookie = 0;
    if (const uint32_t Result = CmiAnswer(0, PduP, &Cookie))
        ProcResult(Result);
    else
        Reply(Cookie);
}

namespace {

// The line of a receiver's answer.
void LogAnswer(CTriEndpoint* LogP, uint32_t SerN, const char* NameP, const CmiLocation& Location)
{
    LogP->LogEvent('i', "<- Rsp(%u) %s (Lat:%f,Long:%f)", SerN, NameP, Location.Latitude,
                   Location.Longitude);
}

void LogAnswer(CTriEndpoint* LogP, uint32_t SerN, const char* NameP, const CmiAlias& Alias)
{
    // The precision stops the output after 64 characters, even if the text has no terminator by
    // then.
    LogP->LogEvent('i', "<- Rsp(%u) %s (%.64s)", SerN, NameP, Alias.Text);
}

void LogAnswer(CTriEndpoint* LogP, uint32_t SerN, const char* NameP, const CmiMessageKey& Key)
{
    LogP->LogEvent('i', "<- Rsp(%u) %s (%d.%d)", SerN, NameP, int(Key.DeviceId), int(Key.Msn));
}

} // namespace

template <typename T> void TCmiRspRx_Item<T>::ProcPdu(TQmfRef<CTriPdu> PduP)
{
    // Left unset until CmiAnswer succeeds, so the failure path must return before Value is logged
    // or passed on.
    T Value;
    if (const uint32_t Result = CmiAnswer(0, PduP, &Value)) {
        ProcResult(Result);
        return;
    }
    if (LogP()) LogAnswer(LogP(), PduP->SerN(), NameP(), Value);
    Reply(Value);
}

// The template body is visible in this source only, so each item type needs its instantiation here
// to link.
template class TCmiRspRx_Item<CmiLocation>;
template class TCmiRspRx_Item<CmiAlias>;
template class TCmiRspRx_Item<CmiMessageKey>;

void CCmiRspRx_AliasInfo::ProcPdu(TQmfRef<CTriPdu> PduP)
{
    TQmfRef<CmiAliasData> DataP;
    const uint32_t Result =
        CmiAnswer(0, PduP, EndpointP() ? EndpointP()->PoolP().Get() : nullptr, &DataP);
    if (Result == 0) {
        // The data has not been decoded at this point, so the address is swapped for the log line
        // alone.
        if (LogP())
            LogP()->LogEvent('i', "<- Rsp(%u) %s (Addr: %d)", PduP->SerN(), NameP(),
                             int(QmfByteSwap(DataP->GetAddress())));
        Reply(DataP);
        return;
    }
    // A failure is logged only if the PDU is of the alias-info class; for other answers just
    // ProcResult is called.
    if (LogP() && dynamic_cast<const CCmiPdu_RspAliasInfo*>(PduP.Get()))
        LogP()->LogEvent('i', "<- Rsp(%u) %s (result=%d)", PduP->SerN(), NameP(), int(Result));
    ProcResult(Result);
}
